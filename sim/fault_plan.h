#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/sim_options.h"

namespace sim {

// One piece of bytes on the line, sent after a pause from the end of the
// piece before it.
struct LinePiece {
    std::string bytes;
    std::chrono::milliseconds pauseBefore{0};
};

// A reply as it will go on the line: in pieces, after a turnaround delay
// from the request, and perhaps followed by a hang-up.
struct ShapedReply {
    std::vector<LinePiece> pieces;
    std::chrono::milliseconds turnaround{0};
    bool hangUpAfter = false;
    std::string line;  // the reply line in the pieces, without noise; empty: none
};

// Applies the fault options to the replies in the order they are sent.
class FaultPlan {
  public:
    // Bytes that are neither ':' nor hex digits nor a line feed, so they
    // disturb the line without starting or ending a line of their own.
    static constexpr const char* kNoise = "\x00\xFF?*~\x7F!\x1B";
    static constexpr std::size_t kNoiseLength = 8;

    explicit FaultPlan(const FaultOptions& faults) : faults_(faults) {}

    // `reply` is the whole line the controller answers with.
    ShapedReply shape(const std::string& reply);

    // The same for the reply to a write the controller heard: the write
    // faults first, then those of every reply.
    ShapedReply shapeWriteReply(const std::string& reply);

  private:
    FaultOptions faults_;
    int replies_ = 0;  // replies shaped so far, silent ones included
    int writes_ = 0;   // replies to writes shaped so far, dropped ones included
};

// The same line with its LRC digits changed.
std::string withWrongLrc(const std::string& line);

// The echo of a write with another value, framed with a correct LRC.
std::string withValue(const std::string& echo, std::uint16_t value);

}  // namespace sim
