#include "sim/fault_plan.h"

#include <cstdint>
#include <cstdio>

#include "modbus/reply_frames.h"
#include "sim/request_handler.h"

namespace sim {

namespace {

// ":AAFF..." -> the exception reply for the same address and function.
std::string exceptionFor(const std::string& line, int code) {
    const auto address = static_cast<std::uint8_t>(std::stoi(line.substr(1, 2), nullptr, 16));
    const auto function = static_cast<std::uint8_t>(std::stoi(line.substr(3, 2), nullptr, 16));
    const std::uint8_t bytes[] = {address, static_cast<std::uint8_t>(function | 0x80),
                                  static_cast<std::uint8_t>(code)};
    return modbus::replyLine(bytes);
}

}  // namespace

std::string withWrongLrc(const std::string& line) {
    // ":" ... LL CR LF
    const std::size_t at = line.size() - 4;
    const int lrc = std::stoi(line.substr(at, 2), nullptr, 16);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%.2X", static_cast<unsigned>((lrc + 1) & 0xFF));
    std::string changed = line;
    changed.replace(at, 2, digits);
    return changed;
}

ShapedReply FaultPlan::shape(const std::string& reply) {
    const int n = ++replies_;
    ShapedReply shaped;
    shaped.turnaround = std::chrono::milliseconds(faults_.slowMs);
    if (faults_.hangUpAfter && n > *faults_.hangUpAfter) {
        shaped.hangUpAfter = true;
        return shaped;
    }
    if (faults_.silentAfter && n > *faults_.silentAfter) {
        return shaped;
    }
    std::string line = reply;
    if (faults_.exceptionEvery > 0 && n % faults_.exceptionEvery == 0) {
        line = exceptionFor(line, faults_.exceptionCode);
    }
    if (faults_.badLrcEvery > 0 && n % faults_.badLrcEvery == 0) {
        line = withWrongLrc(line);
    }
    if (faults_.noise) {
        line = std::string(kNoise, kNoiseLength) + line;
    }
    if (faults_.splitPauseMs) {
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
