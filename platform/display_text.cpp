/*
 * Turns any bytes into a printable form one byte at a time; the cut version escapes only the kept
 * prefix and appends the marker after it.
 */
#include "platform/display_text.h"

namespace platform {

std::string escapeForDisplay(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            shown += "\\\\";
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0x0F];
        }
    }
    return shown;
}

std::string escapeForDisplay(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return escapeForDisplay(text);
    }
    // The limit counts bytes of the input, not of the output: "a\nbc" with maxBytes 2 escapes
    // "a\n" and gives "a\x0A...".
    return escapeForDisplay(text.substr(0, maxBytes)) + "...";
}

}  // namespace platform
