/*
 * Decides whether a field's text should be written by comparing its parsed value with the newest
 * known value of the word. Callers report each write through requested, then confirmed or failed,
 * which keep the pending map and the confirmed image in step.
 */
#include "settings/field_ledger.h"

#include "settings/register_map.h"
#include "settings/value_text.h"

namespace settings {

FieldLedger::FieldLedger(const SettingsImage& image, int settingsWordCount)
    : confirmed_(image), settingsWordCount_(settingsWordCount) {}

FieldCommit FieldLedger::commit(int word, std::string_view text) const {
    if (!wordInSet(word, settingsWordCount_) || isCommandWord(word)) {
        return {};
    }
    const ParsedValue parsed = parseWordText(word, text);
    if (!parsed) {
        return {FieldCommit::Action::Refuse, 0,
                wordTitle(word) + ": " + parsed.refusal + " Nothing was sent."};
    }
    const auto found = pending_.find(word);
    // A pending write is newer than the confirmed value: with 100 confirmed and 200 on its way,
    // typing 200 sends nothing and typing 100 sends 100 again.
    const std::int32_t newest = found != pending_.end() ? found->second : confirmedValue(word);
    // The valve holds 16-bit words: -1 typed and 65535 read are one value.
    if (registerPattern(*parsed.value) == registerPattern(newest)) {
        return {};
    }
    return {FieldCommit::Action::Write, *parsed.value, {}};
}

void FieldLedger::requested(int word, std::int32_t value) {
    pending_[word] = value;
}

void FieldLedger::confirmed(int word, std::int32_t value) {
    confirmed_[static_cast<std::size_t>(word)] = value;
    const auto found = pending_.find(word);
    // Only a matching value clears the pending entry, so when 200 and then 300 were requested,
    // confirming 200 leaves 300 pending.
    if (found != pending_.end() && found->second == value) {
        pending_.erase(found);
    }
}

void FieldLedger::failed(int word, std::int32_t value) {
    const auto found = pending_.find(word);
    if (found != pending_.end() && found->second == value) {
        pending_.erase(found);
    }
}

std::int32_t FieldLedger::confirmedValue(int word) const {
    return confirmed_[static_cast<std::size_t>(word)];
}

std::string FieldLedger::confirmedText(int word) const {
    return std::to_string(shownValue(word, confirmedValue(word)));
}

}  // namespace settings
