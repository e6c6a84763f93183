/*
 * Writes and reads the plain settings text. Writing turns the first count words into decimal
 * numbers, each followed by one space, and hands the whole text to platform::replaceFile. Reading
 * opens only a regular file, gathers up to about 64 KiB and parses integers back from word 0. Both
 * clamp count to 0..120 first.
 */
#include "settings/settings_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "platform/regular_file.h"

namespace settings {

namespace {

int clampCount(int count) {
    return std::clamp(count, 0, kMaxSettingsWords);
}

}  // namespace

bool writeSettingsFile(const std::string& path, const SettingsImage& image, int count) {
    std::string error;
    return writeSettingsFile(path, image, count, error);
}

bool writeSettingsFile(const std::string& path, const SettingsImage& image, int count,
                       std::string& error) {
    std::string text;
    for (int k = 0; k < clampCount(count); ++k) {
        text += std::to_string(image[static_cast<std::size_t>(k)]);
        text += ' ';
    }
    platform::FileError why;
    // On failure, error names the file's kind when the path is not a regular file, and otherwise
    // holds the system text for why.number; on success it is emptied.
    if (!platform::replaceFile(path, text, why)) {
        error = why.notRegular() ? std::string("it is ") + why.kind + ", not a regular file"
                                 : std::strerror(why.number);
        return false;
    }
    error.clear();
    return true;
}

int readSettingsFile(const std::string& path, SettingsImage& image, int count) {
    platform::RegularFileError error = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, error, platform::Links::Refuse);
    if (fd < 0) {
        return -1;
    }
    std::string text;
    char buffer[4096];
    // Far more than any settings file holds; the rest is not read.
    constexpr std::size_t kMaxBytes = 64 * 1024;
    while (text.size() < kMaxBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A read error ends reading just as end of file does, and the words parsed from what
        // arrived are still kept.
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    std::istringstream in(text);
    int read = 0;
    for (int k = 0; k < clampCount(count); ++k) {
        std::int32_t word = 0;
        // Parsing stops at the first token that is not an int32 number, so "5 7 x 9" reads 2 words
        // and leaves word 2 on unchanged.
        if (!(in >> word)) {
            break;
        }
        image[static_cast<std::size_t>(k)] = word;
        ++read;
    }
    return read;
}

}  // namespace settings
