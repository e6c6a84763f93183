/*
 * Follows one request from building to verdict. write() and read() build the frame or finish at
 * once as NotSent, sent() starts the wait, and onLine() and onTime() feed lines and clock readings
 * until finish() sets the outcome. After that, no public call changes the outcome. A damaged line
 * ends the wait as NoReply and an answer to this request ends it; any other line is counted in
 * rejections_ while the wait goes on. The outcome carries a copy of those counters taken when it
 * was set.
 */
#include "modbus/transaction.h"

#include <algorithm>
#include <cstdio>

#include "modbus/hex.h"
#include "modbus/request_frames.h"

namespace modbus {

namespace {

constexpr int kExceptionFlag = 0x80;

int clampTimeout(int timeoutMs) {
    // A timeout of 0 or less becomes 1 ms and 9000 becomes 5000, so every deadline lies 1 to 5000
    // ms after the send.
    return std::clamp(timeoutMs, 1, kMaxReplyTimeoutMs);
}

std::string hex2(int code) {
    char text[8];
    // Only the low byte is printed, as two uppercase digits: 3 gives "03", and 0x183 gives "83".
    std::snprintf(text, sizeof text, "%02X", code & 0xFF);
    return text;
}

}  // namespace

const char* exceptionName(int code) {
    switch (code) {
        case 1:
            return "illegal function";
        case 2:
            return "illegal data address";
        case 3:
            return "illegal data value";
        case 4:
            return "device failure";
        case 6:
            return "device busy";
        default:
            return "unknown exception";
    }
}

std::string describe(const TransactionOutcome& outcome) {
    switch (outcome.result) {
        case TransactionResult::Confirmed:
            return "confirmed";
        case TransactionResult::Refused:
            return "refused by the controller (exception " + hex2(outcome.exceptionCode) + ", " +
                   exceptionName(outcome.exceptionCode) + ")";
        case TransactionResult::NoReply:
        case TransactionResult::Unconfirmed:
        case TransactionResult::NotSent:
            // These results carry their words in detail, which finish() set.
            return outcome.detail;
    }
    return outcome.detail;
}

Transaction Transaction::write(int address, int reg, std::int32_t value, int timeoutMs) {
    Transaction t;
    t.write_ = true;
    t.address_ = address;
    t.reg_ = reg;
    t.value_ = value;
    t.timeoutMs_ = clampTimeout(timeoutMs);
    // Address 0 passes isValidDeviceAddress, so writes are refused here; a read to address 0 is
    // still built.
    if (address == 0) {
        // Every controller on the line carries out a write to address 0 and
        // none answers: no echo could confirm it, yet valves would change.
        t.finish(TransactionResult::NotSent,
                 "not sent: device address 0 is the broadcast address; a write there would "
                 "change every controller on the line with no echo to confirm it (set the "
                 "device ID under Setup > Comm Port)");
        return t;
    }
    t.frame_ = buildWriteRequest(address, reg, value);
    // An empty frame means the builder refused the address, register or value, such as a value of
    // 70000.
    if (t.frame_.empty()) {
        t.finish(TransactionResult::NotSent,
                 "not sent: register " + std::to_string(reg) + ", value " + std::to_string(value) +
                     " or address " + std::to_string(address) + " cannot be sent exactly");
    }
    return t;
}

Transaction Transaction::read(int address, int firstReg, int count, int timeoutMs) {
    Transaction t;
    t.address_ = address;
    t.reg_ = firstReg;
    t.value_ = count;
    t.timeoutMs_ = clampTimeout(timeoutMs);
    char request[18];
    // frame_ is set only when the build succeeded; otherwise request is left empty.
    if (buildReadRequest(address, firstReg, count, request) == 0) {
        t.frame_ = request;
    } else {
        t.finish(TransactionResult::NotSent, "not sent: the read request cannot be built");
    }
    return t;
}

void Transaction::sent(std::int64_t nowMs) {
    sentAt_ = nowMs;
    // A transaction already finished as NotSent never starts waiting, so its outcome stays as it
    // is.
    waiting_ = !outcome_.has_value();
}

void Transaction::notSent(const std::string& why) {
    // An earlier outcome, such as a build failure, is kept rather than replaced.
    if (!outcome_) {
        finish(TransactionResult::NotSent, "not sent: " + why);
    }
}

const std::optional<TransactionOutcome>& Transaction::onLine(const ReplyText& line) {
    // Lines fed before sent() or after an outcome are ignored.
    if (waiting_ && !outcome_) {
        if (write_) {
            judgeWriteEcho(line);
        } else {
            judgeReadReply(line);
        }
    }
    return outcome_;
}

const std::optional<TransactionOutcome>& Transaction::onTime(std::int64_t nowMs) {
    // A request sent at 10000 with 1000 ms ends as NoReply at the first call with nowMs of 11000
    // or more.
    if (waiting_ && !outcome_ && nowMs >= deadlineMs()) {
        std::string detail = "no reply within " + std::to_string(timeoutMs_) + " ms";
        // total() leaves out empty lines, so noise alone adds no suffix.
        if (rejections_.total() > 0) {
            detail += " (turned away: " + rejections_.summary() + ")";
        }
        finish(TransactionResult::NoReply, detail);
    }
    return outcome_;
}

bool Transaction::damaged(ReplyFault fault) {
    // The controller answers a request with one line: a line that came
    // damaged was that answer, and no other will follow. Waiting out the
    // deadline would only leave a hole in the samples.
    if (fault != ReplyFault::BadLrc && fault != ReplyFault::Malformed &&
        fault != ReplyFault::Overlong) {
        return false;
    }
    // Counted before finish(), so the outcome's copy of the counters includes it.
    rejections_.add(fault);
    finish(TransactionResult::NoReply,
           std::string("no reply: the answer came damaged (") + modbus::describe(fault) + ")");
    return true;
}

void Transaction::judgeWriteEcho(const ReplyText& line) {
    const ReplyCheck check = checkWriteEcho(line, address_);
    if (damaged(check.fault)) {
        return;
    }
    if (check.fault == ReplyFault::ExceptionReply) {
        // Only an exception to a write is this request's answer; one to an
        // earlier read is a late reply to somebody else.
        if (hexByteAt(line.digits(), 2) == (kWriteFunction | kExceptionFlag)) {
            finish(TransactionResult::Refused, {}, check.exceptionCode);
            return;
        }
        rejections_.add(check.fault);
        return;
    }
    if (check.fault != ReplyFault::None) {
        rejections_.add(check.fault);
        return;
    }
    const WordList echo = parseWriteEcho(line.digits());
    // Masked to the 16 bits that went out, so a value of -1 is expected back as 65535.
    const int expectedValue = value_ & 0xFFFF;
    // Both words must match; a well-formed echo naming anything else ends as Unconfirmed rather
    // than waiting on.
    if (echo.size() == 2 && echo[0] == reg_ && echo[1] == expectedValue) {
        finish(TransactionResult::Confirmed, {});
        return;
    }
    finish(TransactionResult::Unconfirmed,
           "not confirmed: the echo named register " + std::to_string(echo.at(0)) + " value " +
               std::to_string(echo.at(1)) + " instead of register " + std::to_string(reg_) +
               " value " + std::to_string(expectedValue));
}

void Transaction::judgeReadReply(const ReplyText& line) {
    const ReplyCheck check = checkReadReply(line, address_);
    if (damaged(check.fault)) {
        return;
    }
    if (check.fault == ReplyFault::ExceptionReply &&
        hexByteAt(line.digits(), 2) == (kReadFunction | kExceptionFlag)) {
        finish(TransactionResult::Refused, {}, check.exceptionCode);
        return;
    }
    if (check.fault != ReplyFault::None) {
        rejections_.add(check.fault);
        return;
    }
    WordList words = parseReadReply(line.digits());
    // For a read, value_ holds the requested register count.
    if (static_cast<int>(words.size()) != value_) {
        // A live block arriving late while the settings are read, or the
        // other way round, or a valve with another number of settings.
        rejections_.add(ReplyFault::WrongLength);
        return;
    }
    // finish() creates the outcome with no words, so the words are moved in after it.
    finish(TransactionResult::Confirmed, {});
    outcome_->words = std::move(words);
}

void Transaction::finish(TransactionResult result, std::string detail, int code) {
    waiting_ = false;
    // rejections_ is copied as it stands; counts added later do not reach this outcome.
    outcome_ = TransactionOutcome{result, code, std::move(detail), {}, rejections_};
}

}  // namespace modbus
