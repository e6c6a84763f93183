#include "datalog/log_file_name.h"

#include <cstdio>

#include "platform/folders.h"

namespace datalog {

std::string logFileName(int serialNumber, int year, int month, int day, int hour) {
    char name[96];
    std::snprintf(name, sizeof name, "SN%d_%u_%u_%u_%u.log", serialNumber,
                  static_cast<unsigned>(year), static_cast<unsigned>(month),
                  static_cast<unsigned>(day), static_cast<unsigned>(hour));
    return name;
}

std::string logFilePath(int serialNumber, const ClockReading& now) {
    return platform::dataFolder() +
           logFileName(serialNumber, now.year, now.month, now.day, now.hour);
}

std::string logFileDateText(int year, int month, int day) {
    char text[48];
    std::snprintf(text, sizeof text, "%d_%d_%d", year, month, day);
    return text;
}

std::string logFileDayPattern(int year, int month, int day) {
    return "*" + logFileDateText(year, month, day) + "*.log";
}

std::string logFileDialogFilter(int year, int month, int day) {
    return "Log Files (" + logFileDayPattern(year, month, day) + ");;All Files (*)";
}

}  // namespace datalog
