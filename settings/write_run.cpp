/*
 * Turns a list of words into a checked, one-step-at-a-time write plan. The constructor refuses the
 * whole run at its first bad word. next derives the current step only from written_,
 * storeConfirmed_ and failed_. A driver calls next, sends that step, then reports exactly one of
 * confirmed or failed, which advance or stop the run. wholeImageWords builds the usual list from
 * an image.
 */
#include "settings/write_run.h"

#include "settings/register_map.h"
#include "settings/sentence.h"
#include "settings/value_text.h"

namespace settings {

namespace {

// A value the image may hold for a word: in its kind's range, or the raw
// 16-bit pattern the controller reported (a signed word reads as 0..65535).
bool sendable(int word, std::int32_t value) {
    const ValueRange range = rangeOf(wordInfo(word).kind);
    // The second test admits the unsigned reading of a signed word, so -50 may also arrive as
    // 65486.
    return (value >= range.low && value <= range.high) || (value >= 0 && value <= 65535);
}

}  // namespace

std::vector<RunWord> wholeImageWords(const SettingsImage& image, int settingsWordCount) {
    std::vector<RunWord> words;
    for (int k = 0; wordInSet(k, settingsWordCount); ++k) {
        if (!isCommandWord(k)) {
            words.push_back({k, image[static_cast<std::size_t>(k)]});
        }
    }
    return words;
}

WriteRun::WriteRun(std::vector<RunWord> words, int settingsWordCount, bool storeAtEnd)
    : words_(std::move(words)), storeAtEnd_(storeAtEnd) {
    // Only the first bad word's reason is kept, because the loop returns once refusal_ is set. An
    // empty list is not refused and, without a store, has no steps.
    for (const RunWord& w : words_) {
        if (!wordInSet(w.word, settingsWordCount)) {
            refusal_ = "Word " + std::to_string(w.word) + " is not one this valve has (it has " +
                       std::to_string(settingsWordCount) + "); nothing was sent.";
        } else if (isCommandWord(w.word)) {
            refusal_ = "Register " + std::to_string(kSaveDataRegister) +
                       " is the store command and is never written as a setting; nothing was "
                       "sent.";
        } else if (!sendable(w.word, w.value)) {
            refusal_ = wordTitle(w.word) + ": " + std::to_string(w.value) +
                       " is out of range; nothing was sent.";
        }
        if (!refusal_.empty()) {
            return;
        }
    }
}

// Steps are the words in order, then the store once. Example: three words with storeAtEnd give
// four steps, words 0..2 and then the store.
std::optional<RunStep> WriteRun::next() const {
    if (!refusal_.empty() || failed_) {
        return std::nullopt;
    }
    if (written_ < total()) {
        const RunWord& w = words_[static_cast<std::size_t>(written_)];
        return RunStep{registerOfWord(w.word), w.value, false, w.word};
    }
    if (storeAtEnd_ && !storeConfirmed_) {
        return RunStep{kSaveDataRegister, kStoreCommand, true, -1};
    }
    return std::nullopt;
}

void WriteRun::confirmed() {
    // Once the run is finished, next is empty, so a stray report changes nothing.
    const auto step = next();
    if (!step) {
        return;
    }
    if (step->store) {
        storeConfirmed_ = true;
    } else {
        ++written_;
    }
}

void WriteRun::failed(const std::string& why) {
    const auto step = next();
    if (!step) {
        return;
    }
    failed_ = true;
    // Failing the third of five words gives "2 of 5 written". A failed store after all five gives
    // "5 of 5 written, not stored: the store command was ...".
    const std::string counts =
        std::to_string(written_) + " of " + std::to_string(total()) + " written";
    if (step->store) {
        failure_ = endSentence(counts + ", not stored: the store command was " + why);
        return;
    }
    failure_ = endSentence(counts + ", not stored. " + wordTitle(step->word) + " failed: " + why);
}

}  // namespace settings
