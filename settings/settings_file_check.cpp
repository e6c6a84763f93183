/*
 * Reads a file meant for download and checks it whole before any word goes out.
 * readCheckedSettingsFile gathers the bytes and passes them to checkSettingsText, which splits
 * them on blanks and checks each token through parseFileWord. The result is a SettingsFileContents
 * with either a refusal or the image and its word count, and the valve-specific questions are
 * asked of it afterwards. Two name helpers build save and backup file names.
 */
#include "settings/settings_file_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"
#include "settings/register_map.h"
#include "settings/value_text.h"

namespace settings {

namespace {

// Far more than 120 numbers of up to six characters and their blanks; a
// larger file is no settings file and is not read into memory.
constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Accepts one optional leading minus followed by at least one decimal digit: "-12" passes, while
// "-", "+5" and "1.5" do not.
bool isWholeNumberText(std::string_view token) {
    if (!token.empty() && token.front() == '-') {
        token.remove_prefix(1);
    }
    if (token.empty()) {
        return false;
    }
    for (const char c : token) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// A token as a reason shows it: cut short, control bytes escaped.
std::string shownToken(std::string_view token) {
    constexpr std::size_t kShown = 24;
    std::string shown;
    // Bytes below 0x20 and from 0x7F up become \x and two hex digits, so a NUL shows as \x00;
    // tokens longer than 24 bytes are cut and marked with "...".
    for (std::size_t i = 0; i < token.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        if (c < 0x20 || c >= 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        } else {
            shown.push_back(static_cast<char>(c));
        }
    }
    if (token.size() > kShown) {
        shown += "...";
    }
    return shown;
}

// A value a word may hold in a file: its kind's range, or the raw 16-bit
// pattern a read from the valve gives (a signed word reads as 0..65535).
ParsedValue parseFileWord(int word, std::string_view token) {
    // A Signed word refuses 65535 by its kind, so the retry as Unsigned lets it through as the raw
    // 65535.
    ParsedValue parsed = parseWordText(word, token);
    if (!parsed) {
        if (ParsedValue raw = parseValueText(token, WordKind::Unsigned)) {
            return raw;
        }
    }
    return parsed;
}

std::string acceptedRange(int word) {
    // The span parseFileWord accepts: the kind's range widened to 0..65535, so Signed words show
    // -32768 to 65535 and Unsigned words 0 to 65535.
    const ValueRange range = rangeOf(wordInfo(word).kind);
    return std::to_string(std::min(range.low, 0)) + " to " +
           std::to_string(std::max(range.high, 65535));
}

std::string countText(int n) {
    return std::to_string(n) + (n == 1 ? " number" : " numbers");
}

}  // namespace

std::string SettingsFileContents::refusalFor(int settingsWordCount) const {
    if (!readable()) {
        return refusal;
    }
    // A file shorter than the valve is refused, and a longer one is left to longerThan. For
    // example, 76 numbers for an 81-word valve gives "holds 76 numbers; this valve has 81 settings
    // words".
    if (wordsInFile < settingsWordCount) {
        return path + " holds " + countText(wordsInFile) + "; this valve has " +
               std::to_string(settingsWordCount) +
               " settings words. A file that lacks words cannot be downloaded.";
    }
    return {};
}

std::string SettingsFileContents::longerQuestion(int settingsWordCount) const {
    return path + " holds " + countText(wordsInFile) + "; this valve has " +
           std::to_string(settingsWordCount) + " settings words.\nDownload only the first " +
           std::to_string(settingsWordCount) + "?";
}

SettingsFileContents checkSettingsText(std::string_view text, const std::string& path) {
    SettingsFileContents contents;
    contents.path = path;
    std::size_t at = 0;
    int k = 0;
    // Each token is checked in order for whole-number form, then the count limit, then its word's
    // range; the first failure ends the check with wordsInFile left at 0.
    while (true) {
        while (at < text.size() && isSpace(text[at])) {
            ++at;
        }
        if (at == text.size()) {
            break;
        }
        std::size_t end = at;
        while (end < text.size() && !isSpace(text[end])) {
            ++end;
        }
        const std::string_view token = text.substr(at, end - at);
        at = end;
        // k counts the numbers accepted before this token, so "5 7 x" is refused as "x" after 2
        // numbers.
        if (!isWholeNumberText(token)) {
            contents.refusal = path + " is not a settings file: it holds text that is not a " +
                               "whole number (\"" + shownToken(token) + "\" after " + countText(k) +
                               ").";
            return contents;
        }
        // This is checked before parsing so that a 121st token never reaches wordInfo, which
        // covers only words 0..119.
        if (k == kMaxSettingsWords) {
            contents.refusal = path + " is not a settings file: it holds more than " +
                               std::to_string(kMaxSettingsWords) +
                               " numbers, more than any valve has settings words.";
            return contents;
        }
        const ParsedValue value = parseFileWord(k, token);
        if (!value) {
            contents.refusal = path + ": " + wordTitle(k) + " is " + shownToken(token) +
                               ", outside its range " + acceptedRange(k) + ".";
            return contents;
        }
        contents.image[static_cast<std::size_t>(k)] = *value.value;
        ++k;
    }
    if (k == 0) {
        // Nothing to compare or download: an empty file is no settings file,
        // whatever it is compared with.
        contents.refusal = path + " holds no numbers, so it is no settings file.";
        return contents;
    }
    contents.wordsInFile = k;
    return contents;
}

SettingsFileContents readCheckedSettingsFile(const std::string& path) {
    SettingsFileContents refused;
    refused.path = path;
    // Never blocks on a FIFO or device named like a settings file.
    platform::RegularFileError opened = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, opened);
    // errno is saved at once because the calls before strerror may change it.
    const int openErrno = errno;
    if (opened == platform::RegularFileError::NotRegular) {
        refused.refusal = path + " is not a regular file, so it is no settings file.";
        return refused;
    }
    if (fd < 0) {
        refused.refusal = path + " could not be opened: " + std::strerror(openErrno) + ".";
        return refused;
    }
    std::string text;
    char buffer[4096];
    bool failed = false;
    int error = 0;
    // Reading goes on while the text is at most the limit. A file of exactly 65536 bytes is read
    // to its end and accepted, while 65537 bytes push past the limit and the file is refused.
    while (text.size() <= kMaxSettingsFileBytes) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed = true;
            error = errno;
            break;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    // A read error refuses the file with the system's reason instead of checking the partial text.
    if (failed) {
        refused.refusal = path + " could not be read: " + std::strerror(error) + ".";
        return refused;
    }
    if (text.size() > kMaxSettingsFileBytes) {
        refused.refusal = path + " is too large to be a settings file.";
        return refused;
    }
    return checkSettingsText(text, path);
}

std::string withSettingsExtension(const std::string& path) {
    // Only the part after the last slash counts: "/data.old/valve" becomes "/data.old/valve.dat",
    // while "x.txt" stays as it is.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    // A leading dot makes a hidden name, not an extension.
    if (name.size() > 1 && name.find('.', 1) != std::string_view::npos) {
        return path;
    }
    if (name.empty()) {
        return path;
    }
    return path + ".dat";
}

std::string backupFileName(int serialNumber, int year, int month, int day, int hour, int minute,
                           int second) {
    char name[96];
    // Serial 57 at 9:05:03 gives a name that starts "SN57_" and ends "_090503.dat".
    std::snprintf(name, sizeof name, "SN%d_%04d-%02d-%02d_%02d%02d%02d.dat", serialNumber, year,
                  month, day, hour, minute, second);
    return name;
}

}  // namespace settings
