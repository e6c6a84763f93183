#include "modbus/reply_parser.h"

#include "modbus/hex.h"

namespace modbus {

namespace {

// Reads up to four hex digits at `pos`, as "%4X" would from the digit text.
bool readWord(std::string_view digits, std::size_t pos, std::int32_t& word) {
    std::int32_t value = 0;
    std::size_t taken = 0;
    while (taken < 4 && pos + taken < digits.size()) {
        const int digit = hexValue(digits[pos + taken]);
        if (digit < 0) {
            break;
        }
        value = value * 16 + digit;
        ++taken;
    }
    word = value;
    return taken > 0;
}

WordList parseWordsFrom(std::string_view digits, std::size_t first) {
    WordList words;
    if (digits.size() < 2) {
        return words;
    }
    const std::size_t end = digits.size() - 2;  // the LRC is not a word
    for (std::size_t pos = first; pos < end; pos += 4) {
        std::int32_t word = 0;
        if (readWord(digits, pos, word)) {
            words.push_back(word);
        }
    }
    return words;
}

}  // namespace

WordList parseReadReply(std::string_view digits) {
    return parseWordsFrom(digits, 6);
}

WordList parseWriteEcho(std::string_view digits) {
    return parseWordsFrom(digits, 4);
}

}  // namespace modbus
