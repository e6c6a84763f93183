/*
 * Compares two settings images word by word and turns the differences into a download plan.
 * planDownload takes the words where a file differs from the valve and holds back the identity
 * words. It also keeps the valve's image as the backup that restoreWords draws on. runWords gives
 * the values to send, and readBackDifferences checks a later read of the valve against them, using
 * the same 16-bit comparison that found the changes.
 */
#include "settings/download_plan.h"

#include "settings/register_map.h"
#include "settings/value_text.h"

namespace settings {

bool sameSetting(std::int32_t a, std::int32_t b) {
    return registerPattern(a) == registerPattern(b);
}

std::vector<WordDifference> differingWords(const SettingsImage& first, const SettingsImage& second,
                                           int settingsWordCount) {
    std::vector<WordDifference> differences;
    // wordInSet stops the loop at the smaller of settingsWordCount and kMaxSettingsWords, so a
    // count of 0 or less gives no differences.
    for (int k = 0; wordInSet(k, settingsWordCount); ++k) {
        const auto a = first[static_cast<std::size_t>(k)];
        const auto b = second[static_cast<std::size_t>(k)];
        // The command word is skipped before any comparison, so it never enters a plan, however
        // the two images differ there.
        if (!isCommandWord(k) && !sameSetting(a, b)) {
            differences.push_back({k, a, b});
        }
    }
    return differences;
}

std::string describeChange(const WordDifference& change) {
    return wordTitle(change.word) + ": " + std::to_string(shownValue(change.word, change.first)) +
           " -> " + std::to_string(shownValue(change.word, change.second));
}

std::vector<RunWord> DownloadPlan::runWords() const {
    std::vector<RunWord> words;
    for (const WordDifference& change : changes) {
        words.push_back({change.word, change.second});
    }
    return words;
}

std::vector<RunWord> DownloadPlan::restoreWords(const std::vector<int>& words) const {
    std::vector<RunWord> restore;
    for (const int k : words) {
        restore.push_back({k, valve[static_cast<std::size_t>(k)]});
    }
    return restore;
}

DownloadPlan planDownload(const SettingsImage& valve, const SettingsImage& file,
                          int settingsWordCount, bool takeSerialNumber) {
    DownloadPlan plan;
    plan.settingsWordCount = settingsWordCount;
    plan.valve = valve;
    plan.file = file;
    for (const WordDifference& difference : differingWords(valve, file, settingsWordCount)) {
        // The address is held back in every case, and the serial number below only when
        // takeSerialNumber is false; both go to kept as a sentence, never to changes.
        if (difference.word == word::kModbusAddress) {
            plan.kept.push_back(describeChange(difference) +
                                " not taken: a download never changes the valve's address.");
            continue;
        }
        if (difference.word == word::kSerialNumber && !takeSerialNumber) {
            plan.kept.push_back(describeChange(difference) +
                                " not taken: the valve keeps its own serial number.");
            continue;
        }
        plan.changes.push_back(difference);
    }
    return plan;
}

std::vector<WordDifference> readBackDifferences(const std::vector<RunWord>& sent,
                                                const SettingsImage& readBack) {
    std::vector<WordDifference> differences;
    for (const RunWord& w : sent) {
        const auto back = readBack[static_cast<std::size_t>(w.word)];
        // Compared as 16-bit patterns, so a signed -1 sent and 65535 read back count as no
        // difference.
        if (!sameSetting(w.value, back)) {
            differences.push_back({w.word, w.value, back});
        }
    }
    return differences;
}

}  // namespace settings
