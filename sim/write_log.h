#pragma once

#include <cstdio>
#include <string>

#include "sim/request_handler.h"

namespace sim {

// "write <register> <value> <result> <reply>", decimal fields, for a write
// the controller heard and `sentLine`, the reply line that went out (empty
// when none did). <result> is "stored" or "refused:<code>"; <reply> is
// "echo", "echo:<value>" when the echo carries another value,
// "exception:<code>" or "none", followed by " bad-lrc" when the reply's LRC
// was wrong. Tests compare these lines with what the program believes it
// wrote.
std::string writeLogLine(const HeardWrite& write, const std::string& sentLine);

// The file the write lines go to, emptied when opened. Each line is flushed
// at once, so a reader sees every write the moment its reply is queued.
class WriteLogFile {
  public:
    // Throws std::runtime_error when the file cannot be made.
    explicit WriteLogFile(const std::string& path);
    ~WriteLogFile();
    WriteLogFile(const WriteLogFile&) = delete;
    WriteLogFile& operator=(const WriteLogFile&) = delete;

    void append(const std::string& line);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace sim
