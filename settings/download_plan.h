#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/settings_image.h"
#include "settings/write_run.h"

namespace settings {

// One word that differs between two images: the valve's and a file's, two
// files, or what was sent and what was read back.
struct WordDifference {
    int word = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// Two values are the same setting when the valve would hold the same 16-bit
// pattern for them (-1 typed into a signed word is the 65535 read back).
bool sameSetting(std::int32_t a, std::int32_t b);

// Every word of the first `settingsWordCount` that differs, in register
// order. The store command word is a command, not a setting, and is never
// compared.
std::vector<WordDifference> differingWords(const SettingsImage& first, const SettingsImage& second,
                                           int settingsWordCount);

// "max_flow (register 117): 4000 -> 3500", values as they are shown.
std::string describeChange(const WordDifference& change);

// What a download will write into a valve: the words where the file differs
// from what the valve holds now. The identity words are the valve's own
// unless the technician chose otherwise: the serial number is taken from the
// file only by explicit choice, and the Modbus address never (writing it
// would cut the link partway through the run).
struct DownloadPlan {
    int settingsWordCount = 0;
    SettingsImage valve{};  // as read from the valve before the download: the backup
    SettingsImage file{};
    std::vector<WordDifference> changes;  // first: the valve's value, second: the file's
    std::vector<std::string> kept;        // identity words the file would have changed

    bool nothingToWrite() const { return changes.empty(); }
    // The run's words: the file's value of every change, in register order.
    std::vector<RunWord> runWords() const;
    // The backup's values of the given words, to put them back.
    std::vector<RunWord> restoreWords(const std::vector<int>& words) const;
};

DownloadPlan planDownload(const SettingsImage& valve, const SettingsImage& file,
                          int settingsWordCount, bool takeSerialNumber);

// The words of the run that the valve does not hold as sent: first what was
// sent, second what was read back.
std::vector<WordDifference> readBackDifferences(const std::vector<RunWord>& sent,
                                                const SettingsImage& readBack);

}  // namespace settings
