#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "modbus/reply_parser.h"
#include "modbus/reply_text.h"

namespace modbus {

// Why a collected line was not taken as a reply. Checked in this order.
enum class ReplyFault {
    None,
    Empty,              // nothing but noise, or nothing at all, was waiting
    Overlong,           // more digits than the longest reply
    Malformed,          // an odd number of digits, or too few for the header and LRC
    BadLrc,             // the checksum does not match the line
    WrongAddress,       // the line comes from another device
    ExceptionReply,     // the controller refused the request (function code with bit 7 set)
    WrongFunction,      // not the function that was asked for
    ByteCountMismatch,  // the byte count disagrees with the data digits, or is odd
    WrongLength,        // a sound read reply with another number of registers than asked for
};

inline constexpr std::size_t kReplyFaultKinds = 10;

// A short English phrase for a fault ("bad checksum"), for counters on screen.
const char* describe(ReplyFault fault);

// What a read reply (function 3) holds once it has passed every check.
struct ReadReply {
    int byteCount = 0;
    WordList words;  // byteCount / 2 words, each 0..65535
};

struct ReplyCheck {
    ReplyFault fault = ReplyFault::None;
    int exceptionCode = 0;  // for ExceptionReply
};

// Checks a read reply for `expectedAddress`: length, LRC, address, function 3
// and a byte count that matches its data digits.
ReplyCheck checkReadReply(const ReplyText& text, int expectedAddress);

// Checks a write echo (function 6): exactly 14 digits, LRC, address, function.
ReplyCheck checkWriteEcho(const ReplyText& text, int expectedAddress);

// How many collected lines were turned away, by kind, since the counters
// were made. Only the GUI thread touches them.
class RejectionCounters {
  public:
    void add(ReplyFault fault);
    std::uint64_t of(ReplyFault fault) const;
    std::uint64_t total() const;  // every kind but None and Empty
    // "bad checksum 2, wrong address 1" (kinds with a count only), or
    // "none" when nothing was rejected.
    std::string summary() const;

  private:
    std::array<std::uint64_t, kReplyFaultKinds> counts_{};
};

// The words of a read reply that passes every check; otherwise nothing, and
// the reason is counted. Nothing of a rejected line may be stored.
std::optional<ReadReply> acceptReadReply(const ReplyText& text, int expectedAddress,
                                         RejectionCounters& rejections);

}  // namespace modbus
