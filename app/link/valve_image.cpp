#include "app/link/valve_image.h"

#include "settings/register_map.h"
#include "settings/value_text.h"

namespace app {

int ValveImage::serialNumber() const {
    return words_[settings::word::kSerialNumber];
}

void ValveImage::takeRead(const settings::SettingsImage& words, int wordCount) {
    words_ = words;
    wordCount_ = wordCount;
    known_ = true;
    // What the valve holds now is what was read; what it has stored is not
    // known, and nothing written since the read is pending.
    unstored_.clear();
    unknown_.clear();
    announce({ChangeKind::Read});
}

void ValveImage::forget() {
    known_ = false;
    unstored_.clear();
    unknown_.clear();
    announce({ChangeKind::Forgotten});
}

void ValveImage::confirmed(int word, std::int32_t value) {
    if (!inBlock(word)) {
        return;
    }
    // Kept as the controller reports it on a read: a signed word written as
    // -100 reads back as 65436.
    words_[static_cast<std::size_t>(word)] = settings::registerPattern(value);
    unknown_.erase(word);
    unstored_.insert(word);
    announce({ChangeKind::Confirmed, word, value});
}

void ValveImage::unknown(int word) {
    if (!inBlock(word)) {
        return;
    }
    unknown_.insert(word);
    unstored_.insert(word);
    announce({ChangeKind::Unknown, word, words_[static_cast<std::size_t>(word)]});
}

void ValveImage::held(int word, std::int32_t value) {
    if (!inBlock(word)) {
        return;
    }
    words_[static_cast<std::size_t>(word)] = settings::registerPattern(value);
    unknown_.erase(word);
    announce({ChangeKind::Held, word, value});
}

void ValveImage::stored() {
    unstored_.clear();
    announce({ChangeKind::Stored});
}

int ValveImage::listen(Listener listener) {
    const int id = nextListener_++;
    listeners_[id] = std::move(listener);
    return id;
}

void ValveImage::unlisten(int id) {
    listeners_.erase(id);
}

void ValveImage::announce(const Change& change) {
    // A listener may remove itself (or another) while hearing the change.
    const auto listeners = listeners_;
    for (const auto& [id, listener] : listeners) {
        if (listeners_.count(id) != 0) {
            listener(change);
        }
    }
}

}  // namespace app
