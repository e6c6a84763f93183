#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "modbus/reply_parser.h"
#include "modbus/reply_text.h"
#include "modbus/reply_validation.h"

namespace modbus {

// How one request to the controller ended.
enum class TransactionResult {
    Confirmed,    // a valid reply to this very request arrived
    Refused,      // the controller answered with an exception
    NoReply,      // no valid reply before the deadline
    Unconfirmed,  // a well-formed echo named another register or value
    NotSent,      // the request could not be built or written: nothing went out
};

struct TransactionOutcome {
    TransactionResult result = TransactionResult::NotSent;
    int exceptionCode = 0;         // for Refused
    std::string detail;            // why, in words, when not confirmed
    WordList words;                // a read's register values, when confirmed
    RejectionCounters rejections;  // lines turned away while it waited
};

// "confirmed", "refused by the controller (exception 03, illegal data
// value)", "no reply within 1000 ms" ...: for status lines and the journal.
std::string describe(const TransactionOutcome& outcome);
const char* exceptionName(int code);

// How long a read waits for its reply, and a write (or the store command)
// for its echo: the controller may take up to five seconds to carry out a
// write, and an echo that comes later than that is no confirmation.
inline constexpr int kDefaultReplyTimeoutMs = 1000;
inline constexpr int kWriteEchoTimeoutMs = 5000;
inline constexpr int kMaxReplyTimeoutMs = 5000;

// One request and the wait for its reply, as pure logic: the caller sends
// frame(), tells when, feeds every complete line that arrives and asks at
// times whether the deadline has passed. The first decisive line ends it: a
// valid answer, or a damaged line (bad checksum, malformed), which ends it
// as NoReply at once. Lines that cannot be this request's reply (another
// address, another function, a late reply to an earlier read of another
// size) are turned away and counted, and the wait goes on.
class Transaction {
  public:
    // A function-6 write of `value` (-32768..65535) to `reg`.
    static Transaction write(int address, int reg, std::int32_t value, int timeoutMs);
    // A function-3 read of `count` registers from `firstReg`.
    static Transaction read(int address, int firstReg, int count, int timeoutMs);

    // The request line; empty when it cannot be built (then outcome() is
    // already NotSent).
    const std::string& frame() const { return frame_; }
    bool isWrite() const { return write_; }
    int reg() const { return reg_; }
    std::int32_t value() const { return value_; }

    void sent(std::int64_t nowMs);
    void notSent(const std::string& why);
    // Feeds one complete line; returns the outcome once the request is done.
    const std::optional<TransactionOutcome>& onLine(const ReplyText& line);
    // Ends the wait with NoReply once the deadline has passed.
    const std::optional<TransactionOutcome>& onTime(std::int64_t nowMs);

    const std::optional<TransactionOutcome>& outcome() const { return outcome_; }
    const RejectionCounters& rejections() const { return rejections_; }
    std::int64_t deadlineMs() const { return sentAt_ + timeoutMs_; }

  private:
    Transaction() = default;
    void finish(TransactionResult result, std::string detail, int code = 0);
    bool damaged(ReplyFault fault);
    void judgeWriteEcho(const ReplyText& line);
    void judgeReadReply(const ReplyText& line);

    std::string frame_;
    bool write_ = false;
    int address_ = 0;
    int reg_ = 0;
    std::int32_t value_ = 0;  // a write's value, or a read's count
    int timeoutMs_ = kDefaultReplyTimeoutMs;
    std::int64_t sentAt_ = 0;
    bool waiting_ = false;
    RejectionCounters rejections_;
    std::optional<TransactionOutcome> outcome_;
};

}  // namespace modbus
