#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

// One request taken off the line: the hex digits after its ':' (no line end),
// and whether it ended as a request should. An unfinished one was cut short
// by a line end, a stray character or a new ':' and gets no answer.
struct ReceivedFrame {
    std::string digits;
    bool complete = false;
    // Not a request: a lone SUB wake-up byte, reported in its place in the
    // stream so it can be logged; it never disturbs the request around it.
    bool wakeUpByte = false;
};

// Splits the received byte stream into requests. Reads and writes (functions
// 3 and 6) have a fixed length and are complete after their 14th hex digit,
// so a write with no line end is answered at once and either order of CR and
// LF after a read is fine. Other functions end at their line end. A lone SUB
// (0x1A) is ignored wherever it comes, and bytes outside a request are
// line noise.
class RequestFramer {
  public:
    static constexpr std::size_t kFixedLengthDigits = 14;
    // ":" + 2 x (address, function, 252 data bytes, LRC) fits any request.
    static constexpr std::size_t kMaxDigits = 510;

    // Feeds received bytes; returns the requests they ended, in order.
    std::vector<ReceivedFrame> push(std::string_view bytes);

  private:
    bool hasFixedLength() const;
    void endFrame(bool complete, std::vector<ReceivedFrame>& out);

    bool inFrame_ = false;
    std::string digits_;
};

}  // namespace sim
