/*
 * Turns received bytes into exchanges. The framer yields requests, and handle checks each one in
 * turn for whole hex bytes, its LRC and the controller's address before carrying out a read or
 * write on the controller. Registers kept in refusedWrites_ are checked before the controller is
 * asked, and every reply line is built by modbus::replyLine.
 */
#include "sim/request_handler.h"

#include <cstdio>
#include <optional>

#include "modbus/lrc.h"
#include "modbus/reply_frames.h"
#include "modbus/request_frames.h"

namespace sim {

namespace {

// Two hex digits make one byte, so an odd count cannot be decoded; digits "0103" give the bytes
// 0x01 and 0x03.
std::optional<std::vector<std::uint8_t>> decodeHex(const std::string& digits) {
    if (digits.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Big-endian word: bytes 0x00 and 0x64 at `at` give 100.
int word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return (bytes[at] << 8) | bytes[at + 1];
}

// For function 6 refused with code 2, the reply bytes are the address, 0x86 and 2.
std::string exceptionLine(std::uint8_t address, std::uint8_t function, ExceptionCode code) {
    const std::uint8_t bytes[] = {address, static_cast<std::uint8_t>(function | 0x80),
                                  static_cast<std::uint8_t>(code)};
    return modbus::replyLine(bytes);
}

}  // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Answered:
            return "answered";
        case Outcome::ExceptionReply:
            return "exception reply";
        case Outcome::BadLrc:
            return "bad LRC, no reply";
        case Outcome::OtherAddress:
            return "other address, no reply";
        case Outcome::Malformed:
            return "malformed, no reply";
    }
    return "?";
}

std::vector<Exchange> RequestHandler::receive(std::string_view bytes) {
    std::vector<Exchange> exchanges;
    for (const ReceivedFrame& frame : framer_.push(bytes)) {
        if (!frame.wakeUpByte) {
            exchanges.push_back(handle(frame));
        }
    }
    return exchanges;
}

Exchange RequestHandler::handle(const ReceivedFrame& frame) {
    Exchange exchange{":" + frame.digits, Outcome::Malformed, {}, std::nullopt};
    const auto decoded = frame.complete ? decodeHex(frame.digits) : std::nullopt;
    // Fewer than three bytes cannot hold an address, a function and an LRC.
    if (!decoded || decoded->size() < 3) {
        return exchange;
    }
    const std::vector<std::uint8_t>& bytes = *decoded;
    // The LRC covers every byte but the last, which is the LRC itself.
    const std::span<const std::uint8_t> body(bytes.data(), bytes.size() - 1);
    if (modbus::lrc(body) != bytes.back()) {
        exchange.outcome = Outcome::BadLrc;
        return exchange;
    }
    const std::uint8_t address = bytes[0];
    const std::uint8_t function = bytes[1];
    if (address != controller_.address()) {
        exchange.outcome = Outcome::OtherAddress;
        return exchange;
    }

    // Stays IllegalFunction for any other function, and for a read or write that is not exactly
    // seven bytes.
    ExceptionCode error = ExceptionCode::IllegalFunction;
    if (function == modbus::kReadFunction && bytes.size() == 7) {
        const ReadResult result = controller_.read(word(bytes, 2), word(bytes, 4));
        error = result.error;
        if (error == ExceptionCode::None) {
            std::vector<std::uint8_t> reply{address, function,
                                            static_cast<std::uint8_t>(2 * result.words.size())};
            for (const std::uint16_t w : result.words) {
                reply.push_back(static_cast<std::uint8_t>(w >> 8));
                reply.push_back(static_cast<std::uint8_t>(w & 0xFF));
            }
            exchange.outcome = Outcome::Answered;
            exchange.reply = modbus::replyLine(reply);
            return exchange;
        }
    } else if (function == modbus::kWriteFunction && bytes.size() == 7) {
        const int reg = word(bytes, 2);
        const auto value = static_cast<std::uint16_t>(word(bytes, 4));
        const auto refused = refusedWrites_.find(reg);
        // A refused register never reaches the controller, so nothing changes.
        error = refused != refusedWrites_.end() ? refused->second : controller_.write(reg, value);
        // Recorded whether the write was carried out or refused.
        exchange.write = HeardWrite{reg, value, error};
        if (error == ExceptionCode::None) {
            // The echo is the request itself, re-sent for the address it
            // came to even when it just changed the address.
            exchange.outcome = Outcome::Answered;
            exchange.reply = modbus::replyLine(body);
            return exchange;
        }
    }
    // Reached by any error from the read, the write or a refusal.
    exchange.outcome = Outcome::ExceptionReply;
    exchange.reply = exceptionLine(address, function, error);
    return exchange;
}

}  // namespace sim
