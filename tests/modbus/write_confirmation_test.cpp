/*
 * Checks that checkWriteEcho reports exactly one fault for each reply text: None for the accepted
 * reply, or bad LRC, wrong address, malformed, exception reply, wrong function or empty. textOf
 * builds each ReplyText by appending the digits one character at a time.
 */
#include <gtest/gtest.h>

#include <string>

#include "modbus/reply_parser.h"
#include "modbus/reply_text.h"
#include "modbus/reply_validation.h"
#include "modbus/request_frames.h"

namespace {

modbus::ReplyText textOf(const std::string& digits) {
    modbus::ReplyText text;
    for (char c : digits) {
        text.append(c);
    }
    return text;
}

TEST(WriteEchoCheck, AcceptsOnlyAnExactEchoFromTheDevice) {
    struct Case {
        std::string digits;
        modbus::ReplyFault fault;
    };
    const Case cases[] = {
        {"010600B0123403", modbus::ReplyFault::None},
        {"010600B0123404", modbus::ReplyFault::BadLrc},
        {"020600B0123402", modbus::ReplyFault::WrongAddress},
        {"0186027", modbus::ReplyFault::Malformed},
        {"01860277", modbus::ReplyFault::ExceptionReply},
        {"0103040001FFFFF9", modbus::ReplyFault::WrongFunction},
        {"", modbus::ReplyFault::Empty},
    };
    for (const Case& c : cases) {
        // Streaming the digits after the check makes a failing case print the reply text it came
        // from.
        EXPECT_EQ(modbus::checkWriteEcho(textOf(c.digits), 1).fault, c.fault) << c.digits;
    }
}

}  // namespace
