/*
 * Builds reply text in the controller's Modbus ASCII form. readReplyLine lays out the function 3
 * bytes and hands them to replyLine, which writes them as hex pairs with their LRC.
 */
#include "modbus/reply_frames.h"

#include <cstdio>
#include <vector>

#include "modbus/lrc.h"

namespace modbus {

std::string replyLine(std::span<const std::uint8_t> bytes) {
    std::string line = ":";
    // One ":" plus two digits per byte, two LRC digits and CR LF, so 5 more than twice the bytes.
    line.reserve(bytes.size() * 2 + 5);
    char pair[3];
    for (const std::uint8_t b : bytes) {
        // Three chars hold exactly two digits and the terminator.
        std::snprintf(pair, sizeof pair, "%.2X", static_cast<unsigned>(b));
        line += pair;
    }
    std::snprintf(pair, sizeof pair, "%.2X", static_cast<unsigned>(lrc(bytes)));
    line += pair;
    line += "\r\n";
    return line;
}

std::string readReplyLine(int address, std::span<const int> words) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(address), 3,
                                    static_cast<std::uint8_t>(words.size() * 2)};
    for (const int word : words) {
        bytes.push_back(static_cast<std::uint8_t>((word >> 8) & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    return replyLine(bytes);
}

}  // namespace modbus
