#pragma once

// Reading the hourly log files: a file is a plain run of 44-byte records. A
// trailing partial record (left by a short write) is never read; it is
// reported so the user learns that the file's end was damaged.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "datalog/live_sample.h"

namespace datalog {

enum class LogFileError {
    None,
    CannotOpen,     // missing, unreadable or not a regular file
    NoWholeRecord,  // empty, or shorter than one record
    NotALog,        // record times no logging PC can have written
};

// The message the program shows for the error ("" for None).
std::string logFileErrorText(LogFileError error);

class LogFileReader {
  public:
    // Opens the file for binary reading and takes its size.
    explicit LogFileReader(const std::string& path);

    bool isOpen() const { return file_ != nullptr; }
    // CannotOpen, NoWholeRecord or None, from the size taken at opening.
    LogFileError error() const;

    std::int64_t recordCount() const { return recordCount_; }
    // Bytes after the last whole record (0 to 43); they are never read.
    std::int64_t trailingBytes() const { return trailingBytes_; }

    // Reads up to `count` whole records starting at record `first` into
    // `out` (replacing its contents); stops early at the end of the file.
    // Returns the number of records read.
    std::size_t read(std::int64_t first, std::size_t count, std::vector<LiveSample>& out);

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::int64_t recordCount_ = 0;
    std::int64_t trailingBytes_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// What checking a whole log file found, before any of it is shown or
// exported.
struct LogCheck {
    LogFileError error = LogFileError::None;
    std::string text;  // why, for the user (naming the record); empty when None

    bool ok() const { return error == LogFileError::None; }
};

// Checks that an opened file is a log by its size and the times of all its
// records (Play Back and the CSV export refuse the same files): at least one
// whole record; every record time between 1980-01-01 and the end of 32-bit
// time; all times of the file within 48 hours of each other (a file collects
// one local clock hour; daylight-saving and time-zone changes stretch that
// by hours, never by days). Other data fails this almost at once.
LogCheck checkLogFile(LogFileReader& reader);

}  // namespace datalog
