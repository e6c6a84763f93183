#pragma once

#include <string>

namespace settings {

// Ends a message with a full stop, unless a reason it quotes ended it already
// ("...not change without a record." must not become "record..").
inline std::string endSentence(std::string text) {
    if (text.empty() || (text.back() != '.' && text.back() != '?' && text.back() != '!')) {
        text += '.';
    }
    return text;
}

}  // namespace settings
