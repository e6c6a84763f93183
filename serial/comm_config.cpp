#include "serial/comm_config.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

// The device address after the port name ("COM2 5"), when the file holds a
// valid one (1 to 255); older files hold the name alone.
std::optional<int> addressAfterName(int fd) {
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        return std::nullopt;
    }
    char text[kPortNameLimit + 64];
    const ssize_t got = ::read(fd, text, sizeof text - 1);
    if (got <= 0) {
        return std::nullopt;
    }
    text[got] = '\0';
    char name[kPortNameLimit + 2];
    int address = 0;
    char extra = 0;
    // The name's width is bounded by the buffer; a third word is no address.
    if (std::sscanf(text, "%256s %d %c", name, &address, &extra) != 2 || address < 1 ||
        address > 255) {
        return std::nullopt;
    }
    return address;
}

PortNameRead refused(PortNameStatus status, std::string message) {
    return {status, std::string(), std::move(message), std::nullopt};
}

// The refusal in one line, for the status bar.
std::string refusalSummary(PortNameStatus status) {
    switch (status) {
        case PortNameStatus::NotARegularFile:
            return "comm_config.dat is not a regular file";
        case PortNameStatus::TooLong:
            return "the port name in comm_config.dat is too long";
        case PortNameStatus::NotPrintable:
            return "the port name in comm_config.dat holds characters that are not printable";
        case PortNameStatus::Read:
        case PortNameStatus::Missing:
        case PortNameStatus::Empty:
        case PortNameStatus::Unreadable:
            break;
    }
    return "no port is chosen";
}

}  // namespace

PortNameRead readPortNameFile(const std::string& path, const std::string& defaultName) {
    // A name of the program's own: a link there is refused like a pipe.
    platform::RegularFileError error = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, error, platform::Links::Refuse);
    switch (error) {
        case platform::RegularFileError::None:
            break;
        case platform::RegularFileError::Missing:
            return {PortNameStatus::Missing, defaultName, {}, std::nullopt};
        case platform::RegularFileError::Unreadable:
            return {PortNameStatus::Unreadable, defaultName, {}, std::nullopt};
        case platform::RegularFileError::NotRegular:
            return refused(PortNameStatus::NotARegularFile,
                           "The port configuration " + platform::escapeForDisplay(path) +
                               " is not a regular file, so no port was opened.\nRemove it and "
                               "choose the port again in Setup > Comm Port.");
    }
    std::string word;
    const WordRead read = readFirstWord(fd, kPortNameLimit, word);
    const std::optional<int> address = read == WordRead::Word ? addressAfterName(fd) : std::nullopt;
    ::close(fd);
    switch (read) {
        case WordRead::NoWord:
            return {PortNameStatus::Empty, defaultName, {}, std::nullopt};
        case WordRead::ReadFailed:
            return {PortNameStatus::Unreadable, defaultName, {}, std::nullopt};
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
    return {PortNameStatus::Read, word, {}, address};
}

std::optional<std::string> readPortName(const std::string& path) {
    PortNameRead read = readPortNameFile(path);
    if (read.status != PortNameStatus::Read) {
        return std::nullopt;
    }
    return std::move(read.name);
}

bool writePortName(const std::string& path, const std::string& name) {
    // Replaced whole through a temporary file: never written through a link
    // or into a FIFO or device named like the file.
    platform::FileError error;
    return platform::replaceFile(path, name, error);
}

bool writePortSettings(const std::string& path, const std::string& name, int address) {
    if (address == 1) {
        return writePortName(path, name);  // the default, as older files have it
    }
    platform::FileError error;
    return platform::replaceFile(path, name + " " + std::to_string(address), error);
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

std::string noPortStatus() {
    return refusalSummary(startupPort().status) +
           ", so no port was opened; choose one in Setup > Comm Port";
}

}  // namespace serial
