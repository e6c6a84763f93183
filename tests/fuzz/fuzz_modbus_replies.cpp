// Feeds arbitrary line noise through reply collection, validation and
// parsing. Besides the sanitizers' checks, it holds the promises the rest of
// the program relies on: the text never outgrows its buffer, and a reply
// that is accepted has exactly the words its byte count announces, each a
// 16-bit register value.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "modbus/reply_collector.h"
#include "modbus/reply_parser.h"
#include "modbus/reply_validation.h"

namespace {

void require(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const int address = data[0];
    std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    modbus::ReplyText text;
    modbus::collectReply(in, text);
    require(text.size() <= modbus::ReplyText::kCapacity);
    require(in.eof());

    modbus::RejectionCounters rejections;
    const auto reply = modbus::acceptReadReply(text, address, rejections);
    if (reply) {
        require(rejections.total() == 0);
        require(reply->words.size() * 2 == static_cast<std::size_t>(reply->byteCount));
        require(reply->words.size() <= 120);
        for (std::int32_t word : reply->words) {
            require(word >= 0 && word <= 0xFFFF);
        }
    } else {
        require(rejections.total() + rejections.of(modbus::ReplyFault::Empty) == 1);
    }

    for (std::int32_t word : modbus::parseReadReply(text.digits())) {
        require(word >= 0 && word <= 0xFFFF);
    }
    const modbus::WordList echo = modbus::parseWriteEcho(text.digits());
    const bool echoAccepted =
        modbus::checkWriteEcho(text, address).fault == modbus::ReplyFault::None;
    if (echoAccepted) {
        require(echo.size() == 2);
    }
    return 0;
}
