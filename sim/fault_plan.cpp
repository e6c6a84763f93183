/*
 * Turns each reply into a ShapedReply by applying the configured faults. shape counts every reply,
 * hangs up or goes silent past a count, swaps in an exception or breaks the LRC on every Nth
 * reply, adds noise and splits the line into two timed pieces. shapeWriteReply counts writes on
 * its own, may drop the echo or change its value, then passes the line to shape. Both counters
 * live in the plan, so calls must come in the order the replies are sent.
 */
#include "sim/fault_plan.h"

#include <cstdint>
#include <cstdio>

#include "modbus/reply_frames.h"
#include "sim/request_handler.h"

namespace sim {

namespace {

// Reads the byte whose two hex digits start at `at`; in ":AAFF..." byte k of the frame starts at 1
// + 2k.
std::uint8_t byteAt(const std::string& line, std::size_t at) {
    return static_cast<std::uint8_t>(std::stoi(line.substr(at, 2), nullptr, 16));
}

bool isException(const std::string& line) {
    return (byteAt(line, 3) & 0x80) != 0;
}

// ":AAFF..." -> the exception reply for the same address and function.
std::string exceptionFor(const std::string& line, int code) {
    const std::uint8_t address = byteAt(line, 1);
    const std::uint8_t function = byteAt(line, 3);
    const std::uint8_t bytes[] = {address, static_cast<std::uint8_t>(function | 0x80),
                                  static_cast<std::uint8_t>(code)};
    return modbus::replyLine(bytes);
}

}  // namespace

std::string withWrongLrc(const std::string& line) {
    // ":" ... LL CR LF
    const std::size_t at = line.size() - 4;
    // Adding one modulo 256 always gives other digits, e.g. FF becomes 00.
    const int lrc = std::stoi(line.substr(at, 2), nullptr, 16);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%.2X", static_cast<unsigned>((lrc + 1) & 0xFF));
    std::string changed = line;
    changed.replace(at, 2, digits);
    return changed;
}

std::string withValue(const std::string& echo, std::uint16_t value) {
    // ":" AA 06 RRRR VVVV LL CR LF
    const std::uint8_t bytes[] = {byteAt(echo, 1),
                                  byteAt(echo, 3),
                                  byteAt(echo, 5),
                                  byteAt(echo, 7),
                                  static_cast<std::uint8_t>(value >> 8),
                                  static_cast<std::uint8_t>(value & 0xFF)};
    return modbus::replyLine(bytes);
}

ShapedReply FaultPlan::shapeWriteReply(const std::string& reply) {
    // Counted before the drop check, so a dropped echo still uses its number; counts start at 1.
    const int n = ++writes_;
    if (faults_.droppedWriteEchoes.contains(n)) {
        return {};
    }
    std::string line = reply;
    // An exception reply carries no value to change; the echoed value sits at offsets 9 and 11, so
    // a written 0x0064 comes back as 0x0065.
    if (faults_.wrongWriteEchoes.contains(n) && !isException(line)) {
        const auto written = static_cast<std::uint16_t>((byteAt(line, 9) << 8) | byteAt(line, 11));
        line = withValue(line, static_cast<std::uint16_t>(written + 1));
    }
    ShapedReply shaped = shape(line);
    shaped.turnaround += std::chrono::milliseconds(faults_.writeEchoDelayMs);
    return shaped;
}

ShapedReply FaultPlan::shape(const std::string& reply) {
    const int n = ++replies_;
    ShapedReply shaped;
    shaped.turnaround = std::chrono::milliseconds(faults_.slowMs);
    // Hang-up is checked before silence; the reply numbered hangUpAfter itself still goes out,
    // flagged further down.
    if (faults_.hangUpAfter && n > *faults_.hangUpAfter) {
        shaped.hangUpAfter = true;
        return shaped;
    }
    if (faults_.silentAfter && n > *faults_.silentAfter) {
        return shaped;
    }
    std::string line = reply;
    // With exceptionEvery 3, replies 3, 6, 9 and so on become exceptions; the same reply can also
    // get a wrong LRC on top.
    if (faults_.exceptionEvery > 0 && n % faults_.exceptionEvery == 0) {
        line = exceptionFor(line, faults_.exceptionCode);
    }
    if (faults_.badLrcEvery > 0 && n % faults_.badLrcEvery == 0) {
        line = withWrongLrc(line);
    }
    shaped.line = line;
    if (faults_.noise) {
        line = std::string(kNoise, kNoiseLength) + line;
    }
    if (faults_.splitPauseMs) {
        // A 17-character line goes as 8 characters, then 9 after the pause.
        const std::size_t half = line.size() / 2;
        shaped.pieces.push_back({line.substr(0, half), std::chrono::milliseconds(0)});
        shaped.pieces.push_back(
            {line.substr(half), std::chrono::milliseconds(*faults_.splitPauseMs)});
    } else {
        shaped.pieces.push_back({line, std::chrono::milliseconds(0)});
    }
    shaped.hangUpAfter = faults_.hangUpAfter && n == *faults_.hangUpAfter;
    return shaped;
}

}  // namespace sim
