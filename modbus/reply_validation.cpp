/*
 * Judges one collected line of hex digits as a reply. checkCommon runs the checks every reply
 * shares, in the order the ReplyFault values list them, and decodes the bytes. checkReadReply and
 * checkWriteEcho then run their function-specific checks on those bytes. Each check returns the
 * first fault it finds, with the exception code when the controller refused. acceptReadReply turns
 * a check into parsed words or a counted rejection, and RejectionCounters keeps one count per
 * fault kind, indexed by the enum's value.
 */
#include "modbus/reply_validation.h"

#include <cstdint>
#include <vector>

#include "modbus/hex.h"
#include "modbus/lrc.h"
#include "modbus/request_frames.h"

namespace modbus {

namespace {

constexpr int kExceptionFlag = 0x80;
constexpr std::size_t kHeaderDigits = 6;  // address, function, byte count
constexpr std::size_t kLrcDigits = 2;
constexpr std::size_t kExceptionDigits = 8;  // address, function, code, LRC
// A write echo is seven bytes of two digits each: address, function, register word, value word and
// LRC.
constexpr std::size_t kWriteEchoDigits = 14;

// The line's bytes, LRC included; empty when a digit pair is not hex.
std::vector<std::uint8_t> bytesOf(std::string_view digits) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t pos = 0; pos + 1 < digits.size(); pos += 2) {
        const int byte = hexByteAt(digits, pos);
        // hexByteAt is negative for a pair that is not hex; the empty result then fails
        // lrcMatches, so such a line is reported as BadLrc.
        if (byte < 0) {
            return {};
        }
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

bool lrcMatches(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < 2) {
        return false;
    }
    // The LRC is taken over every byte but the last, which is the received LRC: of five bytes, the
    // first four are checked against the fifth.
    const std::span<const std::uint8_t> body(bytes.data(), bytes.size() - 1);
    return lrc(body) == bytes.back();
}

// The checks every reply shares: something there, not overlong, whole
// bytes, at least `minimumDigits`, a good LRC, the expected address, and
// not an exception reply. Returns None when the function-specific checks
// may go on; `bytes` then holds the line's bytes.
ReplyCheck checkCommon(const ReplyText& text, int expectedAddress, std::size_t minimumDigits,
                       std::vector<std::uint8_t>& bytes) {
    const std::string_view digits = text.digits();
    // An overlong flag wins whatever digits were kept; Empty means nothing came and nothing was
    // cut.
    if (digits.empty() && !text.overlong()) {
        return {ReplyFault::Empty};
    }
    if (text.overlong()) {
        return {ReplyFault::Overlong};
    }
    // Eight digits are enough for an exception reply, so the longer function-specific minimum
    // waits until after the exception test below; an eight-digit refusal is reported as
    // ExceptionReply, not Malformed.
    if (digits.size() % 2 != 0 || digits.size() < kExceptionDigits) {
        return {ReplyFault::Malformed};
    }
    bytes = bytesOf(digits);
    if (!lrcMatches(bytes)) {
        return {ReplyFault::BadLrc};
    }
    // An expected address outside 0..255 can match no line, so every reply is then WrongAddress.
    if (!isValidDeviceAddress(expectedAddress) || bytes[0] != expectedAddress) {
        return {ReplyFault::WrongAddress};
    }
    if ((bytes[1] & kExceptionFlag) != 0) {
        return {ReplyFault::ExceptionReply, bytes.size() > 2 ? bytes[2] : 0};
    }
    if (digits.size() < minimumDigits) {
        return {ReplyFault::Malformed};
    }
    return {ReplyFault::None};
}

}  // namespace

const char* describe(ReplyFault fault) {
    switch (fault) {
        case ReplyFault::None:
            return "accepted";
        case ReplyFault::Empty:
            return "empty line";
        case ReplyFault::Overlong:
            return "overlong line";
        case ReplyFault::Malformed:
            return "malformed line";
        case ReplyFault::BadLrc:
            return "bad checksum";
        case ReplyFault::WrongAddress:
            return "wrong address";
        case ReplyFault::ExceptionReply:
            return "exception reply";
        case ReplyFault::WrongFunction:
            return "wrong function";
        case ReplyFault::ByteCountMismatch:
            return "byte count mismatch";
        case ReplyFault::WrongLength:
            return "wrong number of registers";
    }
    return "unknown";
}

ReplyCheck checkReadReply(const ReplyText& text, int expectedAddress) {
    std::vector<std::uint8_t> bytes;
    const ReplyCheck common = checkCommon(text, expectedAddress, kHeaderDigits + kLrcDigits, bytes);
    if (common.fault != ReplyFault::None) {
        return common;
    }
    if (bytes[1] != kReadFunction) {
        return {ReplyFault::WrongFunction};
    }
    // The digits between the byte count and the LRC: a two-register reply has 16 digits, 16 - 6 -
    // 2 = 8 data digits, and its byte count must be 4.
    const std::size_t dataDigits = text.size() - kHeaderDigits - kLrcDigits;
    const std::size_t byteCount = bytes[2];
    // An odd byte count cannot hold whole 16-bit registers, so it is refused even when it agrees
    // with the digits.
    if (byteCount % 2 != 0 || byteCount * 2 != dataDigits) {
        return {ReplyFault::ByteCountMismatch};
    }
    return {ReplyFault::None};
}

ReplyCheck checkWriteEcho(const ReplyText& text, int expectedAddress) {
    std::vector<std::uint8_t> bytes;
    const ReplyCheck common = checkCommon(text, expectedAddress, kWriteEchoDigits, bytes);
    if (common.fault != ReplyFault::None) {
        return common;
    }
    if (bytes[1] != kWriteFunction) {
        return {ReplyFault::WrongFunction};
    }
    // Lines longer than 14 digits pass the minimum and are refused here.
    if (text.size() != kWriteEchoDigits) {
        return {ReplyFault::Malformed};
    }
    return {ReplyFault::None};
}

void RejectionCounters::add(ReplyFault fault) {
    // The enum's value is the index, so counts_ needs one slot per enumerator.
    ++counts_[static_cast<std::size_t>(fault)];
}

std::uint64_t RejectionCounters::of(ReplyFault fault) const {
    return counts_[static_cast<std::size_t>(fault)];
}

std::uint64_t RejectionCounters::total() const {
    std::uint64_t sum = 0;
    // Starting at Overlong keeps None and Empty out of the total.
    for (std::size_t kind = static_cast<std::size_t>(ReplyFault::Overlong); kind < kReplyFaultKinds;
         ++kind) {
        sum += counts_[kind];
    }
    return sum;
}

std::string RejectionCounters::summary() const {
    std::string text;
    // Starting at Empty lists empty lines in the summary, although total() leaves them out.
    for (std::size_t kind = static_cast<std::size_t>(ReplyFault::Empty); kind < kReplyFaultKinds;
         ++kind) {
        if (counts_[kind] == 0) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += describe(static_cast<ReplyFault>(kind));
        text += ' ';
        text += std::to_string(counts_[kind]);
    }
    return text.empty() ? std::string("none") : text;
}

std::optional<ReadReply> acceptReadReply(const ReplyText& text, int expectedAddress,
                                         RejectionCounters& rejections) {
    const ReplyCheck check = checkReadReply(text, expectedAddress);
    if (check.fault != ReplyFault::None) {
        // WrongLength is never counted here, because no register count is asked for.
        rejections.add(check.fault);
        return std::nullopt;
    }
    ReadReply reply;
    // Digit offset 4 is the byte count, after two digits of address and two of function.
    reply.byteCount = hexByteAt(text.digits(), 4);
    reply.words = parseReadReply(text.digits());
    return reply;
}

}  // namespace modbus
