/*
 * Turns a write the simulator heard, and the reply line it sent, into one write-log line, and
 * appends such lines to a file that is emptied when it is opened. The reply is read back from its
 * hex characters. Its function byte decides between an exception code and an echoed value, and the
 * LRC is checked again over every byte.
 */
#include "sim/write_log.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace sim {

namespace {

// Reads the byte written as two hex characters starting at `at`.
int byteAt(const std::string& line, std::size_t at) {
    return std::stoi(line.substr(at, 2), nullptr, 16);
}

// The sum of all bytes, the LRC included, is 0 in a good line.
bool lrcIsGood(const std::string& line) {
    unsigned sum = 0;
    // Starts after the ':' and stops before the CR LF, so the LRC byte is summed with the rest.
    for (std::size_t at = 1; at + 2 < line.size(); at += 2) {
        sum += static_cast<unsigned>(byteAt(line, at));
    }
    return (sum & 0xFF) == 0;
}

std::string replyField(const HeardWrite& write, const std::string& line) {
    // ":" AA FF then either CC (exception) or RRRR VVVV, then LL CR LF.
    if (line.size() < 11) {
        return "none";
    }
    const int function = byteAt(line, 3);
    std::string field;
    if ((function & 0x80) != 0) {
        field = "exception:" + std::to_string(byteAt(line, 5));
    } else if (line.size() >= 17) {
        // The value's high and low bytes follow the register's, at characters 9 and 11.
        const int value = (byteAt(line, 9) << 8) | byteAt(line, 11);
        field = value == write.value ? "echo" : "echo:" + std::to_string(value);
    } else {
        return "none";
    }
    return lrcIsGood(line) ? field : field + " bad-lrc";
}

}  // namespace

std::string writeLogLine(const HeardWrite& write, const std::string& sentLine) {
    const std::string result = write.result == ExceptionCode::None
                                   ? "stored"
                                   : "refused:" + std::to_string(static_cast<int>(write.result));
    return "write " + std::to_string(write.reg) + " " + std::to_string(write.value) + " " + result +
           " " + replyField(write, sentLine);
}

WriteLogFile::WriteLogFile(const std::string& path) : path_(path) {
    // "w" empties the file; "e" is the glibc flag for close-on-exec.
    file_ = std::fopen(path.c_str(), "we");
    if (file_ == nullptr) {
        throw std::runtime_error("cannot write the write log " + path + ": " +
                                 std::strerror(errno));
    }
}

WriteLogFile::~WriteLogFile() {
    std::fclose(file_);
}

void WriteLogFile::append(const std::string& line) {
    // A failed append is only reported on stderr, so the simulator goes on answering.
    if (std::fprintf(file_, "%s\n", line.c_str()) < 0 || std::fflush(file_) != 0) {
        std::fprintf(stderr, "kfr22-sim: cannot write the write log %s: %s\n", path_.c_str(),
                     std::strerror(errno));
    }
}

}  // namespace sim
