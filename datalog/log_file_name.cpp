/*
 * Formats the hourly log file names and the date pattern and filter of the playback dialog. The
 * pattern and the filter both wrap logFileDateText, so all three use the same unpadded date.
 */
#include "datalog/log_file_name.h"

#include <cstdio>

#include "platform/folders.h"

namespace datalog {

std::string logFileName(int serialNumber, int year, int month, int day, int hour) {
    char name[96];
    // A name is at most 2 + 11 + 4 x 11 + 4 = 61 characters, so 96 bytes hold any one.
    std::snprintf(name, sizeof name, "SN%d_%u_%u_%u_%u.log", serialNumber,
                  static_cast<unsigned>(year), static_cast<unsigned>(month),
                  static_cast<unsigned>(day), static_cast<unsigned>(hour));
    return name;
}

std::string logFilePath(int serialNumber, const ClockReading& now) {
    // The name is appended directly, so dataFolder() must already end with a separator.
    return platform::dataFolder() +
           logFileName(serialNumber, now.year, now.month, now.day, now.hour);
}

std::string logFileDateText(int year, int month, int day) {
    char text[48];
    std::snprintf(text, sizeof text, "%d_%d_%d", year, month, day);
    return text;
}

// Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
// "literal" + std::string.
std::string logFileDayPattern(int year, int month, int day) {
    std::string pattern = "*";
    pattern += logFileDateText(year, month, day);
    pattern += "*.log";
    return pattern;
}

std::string logFileDialogFilter(int year, int month, int day) {
    std::string filter = "Log Files (";
    filter += logFileDayPattern(year, month, day);
    // For 2009, 7, 30 this gives "Log Files (*2009_7_30*.log);;All Files (*)".
    filter += ");;All Files (*)";
    return filter;
}

}  // namespace datalog
