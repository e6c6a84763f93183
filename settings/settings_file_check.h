#pragma once

#include <string>
#include <string_view>

#include "settings/settings_image.h"

namespace settings {

// A settings file read to be downloaded into a valve, checked whole before a
// single word can be sent: a file that does not open, holds no number at
// all, text that is not a number, or a value outside its word's range is
// refused with the reason;
// how its length fits a valve is asked per valve (refusalFor, longerThan).
struct SettingsFileContents {
    std::string path;
    // Why the file cannot be downloaded at all; empty when it was read.
    std::string refusal;
    // Words 0 .. wordsInFile - 1 as the file holds them; 0 beyond.
    SettingsImage image{};
    int wordsInFile = 0;

    bool readable() const { return refusal.empty(); }
    // Why the file cannot go into a valve with `settingsWordCount` words (it
    // is unreadable, or too short); empty when it can.
    std::string refusalFor(int settingsWordCount) const;
    // More numbers than the valve has words: only the first go in, and only
    // after the technician agreed.
    bool longerThan(int settingsWordCount) const {
        return readable() && wordsInFile > settingsWordCount;
    }
    // The question that asks for that agreement, with both counts.
    std::string longerQuestion(int settingsWordCount) const;
};

// Reads and checks a settings file. Anything but a regular file is refused
// without waiting on it.
SettingsFileContents readCheckedSettingsFile(const std::string& path);

// The same for text already read; `path` names it in the reasons.
SettingsFileContents checkSettingsText(std::string_view text, const std::string& path);

// The name a settings file is saved under: ".dat" is added when the file's
// own name has no extension (a dot in a folder name does not count).
std::string withSettingsExtension(const std::string& path);

// The name of a valve's backup taken before a download:
// SN<serial>_<yyyy-mm-dd_HHMMSS>.dat.
std::string backupFileName(int serialNumber, int year, int month, int day, int hour, int minute,
                           int second);

}  // namespace settings
