#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "settings/settings_image.h"

namespace app {

// The connected valve's settings as this program knows them: the block read
// by the last settings phase, with every later write the valve confirmed.
// It has one owner (the link) and is the only copy the program works from;
// the working copy file is written from it for other programs and never read
// back. Words are kept as the controller reports them (0..65535). Each word
// is known (read, or confirmed by its echo) or unknown (a write went out and
// its outcome is not known until the word is read again).
class ValveImage {
  public:
    enum class ChangeKind {
        Read,       // a settings phase read the whole block
        Forgotten,  // a new connection: the block is no longer this valve's
        Confirmed,  // the valve echoed a write of the word
        Unknown,    // a write of the word went out without a decisive answer
        Held,       // a read of the word told what the valve holds
        Stored,     // the store command was confirmed
    };
    struct Change {
        ChangeKind kind;
        int word = -1;  // -1 for Read, Forgotten and Stored
        std::int32_t value = 0;
    };
    using Listener = std::function<void(const Change&)>;

    const settings::SettingsImage& words() const { return words_; }
    std::int32_t operator[](int word) const { return words_[static_cast<std::size_t>(word)]; }
    int wordCount() const { return wordCount_; }
    int serialNumber() const;
    // The block was read from the valve on the line now.
    bool known() const { return known_; }

    void takeRead(const settings::SettingsImage& words, int wordCount);
    void forget();
    void confirmed(int word, std::int32_t value);
    void unknown(int word);
    void held(int word, std::int32_t value);
    void stored();

    // Words written (confirmed, or of unknown outcome) since the last store.
    bool unstored() const { return !unstored_.empty(); }
    const std::set<int>& unstoredWords() const { return unstored_; }
    // Words whose value in the valve is not known since a write.
    const std::set<int>& unknownWords() const { return unknown_; }

    // Listeners hear every change; the id removes one again.
    int listen(Listener listener);
    void unlisten(int id);

  private:
    void announce(const Change& change);
    static bool inBlock(int word) { return word >= 0 && word < settings::kMaxSettingsWords; }

    settings::SettingsImage words_{};
    int wordCount_ = 76;
    bool known_ = false;
    std::set<int> unstored_;
    std::set<int> unknown_;
    std::map<int, Listener> listeners_;
    int nextListener_ = 1;
};

}  // namespace app
