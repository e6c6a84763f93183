#pragma once

// Names of the hourly log files: one file per valve serial number and local
// clock hour, "SN<serial>_<year>_<month>_<day>_<hour>.log" without leading
// zeros, in the program's data folder.

#include <string>

#include "datalog/log_clock.h"

namespace datalog {

// "SN1234_2009_7_30_14.log" for serial 1234 at 14:xx on 30 July 2009.
std::string logFileName(int serialNumber, int year, int month, int day, int hour);

// The file a sample taken at `now` goes to: platform::dataFolder() + name.
// The folder is looked up again for every call.
std::string logFilePath(int serialNumber, const ClockReading& now);

// The date part of the names, "2009_7_30": what the playback dialog's date
// picker shows and the start of the file name it suggests.
std::string logFileDateText(int year, int month, int day);

// "*2009_7_30*.log": every serial number's and every hour's file of that day.
std::string logFileDayPattern(int year, int month, int day);

// The open-file dialog's filter list for that day, in the usual
// "Label (patterns);;Label (patterns)" form: that day's log files, then all
// files ("*", since names without a dot are files too).
std::string logFileDialogFilter(int year, int month, int day);

}  // namespace datalog
