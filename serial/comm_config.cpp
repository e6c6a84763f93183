#include "serial/comm_config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/display_text.h"
#include "platform/folders.h"
#include "platform/regular_file.h"

namespace serial {

namespace {

// How much of a refused name a message shows.
constexpr std::size_t kShownNameBytes = 64;

// Leading blanks read before giving up on finding a word: a file of nothing
// but blanks this long names no port.
constexpr std::size_t kBlankLimit = 64 * 1024;

bool isBlank(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isPrintable(unsigned char c) {
    return c > 0x20 && c < 0x7F;
}

enum class WordRead { Word, NoWord, TooLong, ReadFailed };

// Reads the first blank-delimited word from `fd`, keeping at most
// `limit` + 1 bytes of it so that an over-long word shows as such.
WordRead readFirstWord(int fd, std::size_t limit, std::string& word) {
    word.clear();
    std::size_t blanks = 0;
    char chunk[512];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return WordRead::ReadFailed;
        }
        if (got == 0) {
            return word.empty() ? WordRead::NoWord : WordRead::Word;
        }
        for (ssize_t i = 0; i < got; ++i) {
            const auto c = static_cast<unsigned char>(chunk[i]);
            if (isBlank(c)) {
                if (!word.empty()) {
                    return WordRead::Word;
                }
                if (++blanks > kBlankLimit) {
                    return WordRead::NoWord;
                }
                continue;
            }
            word.push_back(static_cast<char>(c));
            if (word.size() > limit) {
                return WordRead::TooLong;
            }
        }
    }
}

PortNameRead refused(PortNameStatus status, std::string message) {
    return {status, std::string(), std::move(message)};
}

}  // namespace

PortNameRead readPortNameFile(const std::string& path, const std::string& defaultName) {
    platform::RegularFileError error = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, error);
    switch (error) {
        case platform::RegularFileError::None:
            break;
        case platform::RegularFileError::Missing:
            return {PortNameStatus::Missing, defaultName, {}};
        case platform::RegularFileError::Unreadable:
            return {PortNameStatus::Unreadable, defaultName, {}};
        case platform::RegularFileError::NotRegular:
            return refused(PortNameStatus::NotARegularFile,
                           "The port configuration " + platform::escapeForDisplay(path) +
                               " is not a regular file, so no port was opened.\nRemove it and "
                               "choose the port again in Setup > Comm Port.");
    }
    std::string word;
    const WordRead read = readFirstWord(fd, kPortNameLimit, word);
    ::close(fd);
    switch (read) {
        case WordRead::NoWord:
            return {PortNameStatus::Empty, defaultName, {}};
        case WordRead::ReadFailed:
            return {PortNameStatus::Unreadable, defaultName, {}};
        case WordRead::TooLong:
            return refused(PortNameStatus::TooLong,
                           "The port name in " + platform::escapeForDisplay(path) +
                               " is longer than " + std::to_string(kPortNameLimit) +
                               " characters, so no port was opened:\n" +
                               platform::escapeForDisplay(word, kShownNameBytes) +
                               "\nChoose the port again in Setup > Comm Port.");
        case WordRead::Word:
            break;
    }
    for (const char c : word) {
        if (!isPrintable(static_cast<unsigned char>(c))) {
            return refused(PortNameStatus::NotPrintable,
                           "The port name in " + platform::escapeForDisplay(path) +
                               " holds characters that are not printable, so no port was "
                               "opened:\n" +
                               platform::escapeForDisplay(word, kShownNameBytes) +
                               "\nChoose the port again in Setup > Comm Port.");
        }
    }
    return {PortNameStatus::Read, word, {}};
}

std::optional<std::string> readPortName(const std::string& path) {
    PortNameRead read = readPortNameFile(path);
    if (read.status != PortNameStatus::Read) {
        return std::nullopt;
    }
    return std::move(read.name);
}

bool writePortName(const std::string& path, const std::string& name) {
    // Non-blocking, and only into a regular file: a FIFO named like the file
    // would otherwise hold the open until some reader came along.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool written = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) == 0;
    std::size_t done = 0;
    while (written && done < name.size()) {
        const ssize_t n = ::write(fd, name.data() + done, name.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    return ::close(fd) == 0 && written;
}

std::string commConfigPath() {
    return platform::dataFolder() + "comm_config.dat";
}

PortNameRead startupPort() {
    return readPortNameFile(commConfigPath());
}

std::string startupPortName() {
    return startupPort().name;
}

}  // namespace serial
