/*
 * Tests request and answer matching above the serial line. A LineGatherer turns arriving bytes
 * into whole reply lines, holding a partial line between calls until reset. A Transaction made by
 * write or read is started with sent(time), fed lines through onLine and driven by onTime until
 * outcome() holds a result. Lines that are not its answer leave it waiting for its deadline.
 */
#include "modbus/transaction.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "modbus/line_gatherer.h"
#include "modbus/reply_frames.h"
#include "modbus/request_frames.h"

namespace {

using modbus::TransactionResult;

// Pulls lines until next() returns nothing, so bytes after the last line end stay in the gatherer
// for the next call.
std::vector<std::string> gatherAll(modbus::LineGatherer& gatherer, const std::string& bytes) {
    std::istringstream in(bytes);
    std::vector<std::string> lines;
    while (const auto line = gatherer.next(in)) {
        lines.emplace_back(line->digits());
    }
    return lines;
}

TEST(LineGatherer, HandsOutOnlyWholeLinesAcrossNotifications) {
    modbus::LineGatherer gatherer;
    // The notification came at ':' with half a line waiting.
    EXPECT_TRUE(gatherAll(gatherer, "\x7f\x13:0106").empty());
    EXPECT_TRUE(gatherAll(gatherer, "0075").empty());
    EXPECT_EQ(gatherAll(gatherer, "09C45B\r\n"), std::vector<std::string>{"0106007509C45B"});
    // Noise with its own line feed before a line, two lines at once.
    EXPECT_EQ(gatherAll(gatherer, "zz\n:AB:0103\r\n:01\r\n"),
              (std::vector<std::string>{"0103", "01"}));
    gatherAll(gatherer, ":0106");
    gatherer.reset();
    EXPECT_EQ(gatherAll(gatherer, "0075\r\n"), std::vector<std::string>{})
        << "a reset forgets the partial line";
}

modbus::ReplyText textOf(const std::string& line) {
    modbus::LineGatherer gatherer;
    std::istringstream in(line);
    // Dereferences without checking, so the text must hold a complete line.
    return *gatherer.next(in);
}

// The expected echo is the write request itself plus CR LF.
std::string echoOf(int address, int reg, int value) {
    const std::string frame = modbus::buildWriteRequest(address, reg, value);
    return frame + "\r\n";
}

TEST(Transaction, AWriteIsDecidedOnlyByAValidEchoOfItself) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        TransactionResult result;  // NoReply: no answer came
        bool atOnce = true;        // decided by a line, before the deadline
    };
    const std::string good = echoOf(1, 117, 2500);
    std::string badLrc = good;
    // Index 13 is the first LRC digit of the 15-character frame. Flipping it between 0 and 1
    // damages the line but leaves it whole.
    badLrc[13] = badLrc[13] == '0' ? '1' : '0';
    const Case cases[] = {
        {"its echo", {good}, TransactionResult::Confirmed},
        {"another register", {echoOf(1, 118, 2500)}, TransactionResult::Unconfirmed},
        {"another value", {echoOf(1, 117, 2501)}, TransactionResult::Unconfirmed},
        {"a bad checksum: the answer came damaged", {badLrc}, TransactionResult::NoReply},
        {"another address", {echoOf(2, 117, 2500)}, TransactionResult::NoReply, false},
        {"a late read reply, then the echo",
         {modbus::readReplyLine(1, std::vector<int>{1, 2}), good},
         TransactionResult::Confirmed},
        {"an exception to a read",
         {modbus::replyLine(std::vector<std::uint8_t>{1, 0x83, 2})},
         TransactionResult::NoReply,
         false},
        {"an exception to the write",
         {modbus::replyLine(std::vector<std::uint8_t>{1, 0x86, 3})},
         TransactionResult::Refused},
    };
    for (const Case& c : cases) {
        // Sent at 5000 with a 1000 ms timeout, the deadline is 6000. onTime(5999) has a value only
        // if a line has already decided the write, and onTime(6000) settles every other case as
        // NoReply.
        auto t = modbus::Transaction::write(1, 117, 2500, 1000);
        t.sent(5000);
        for (const auto& line : c.lines) {
            t.onLine(textOf(line));
        }
        // Lines that are not its answer leave the write waiting until its
        // deadline.
        EXPECT_EQ(t.onTime(5999).has_value(), c.atOnce) << c.what;
        t.onTime(6000);
        ASSERT_TRUE(t.outcome()) << c.what;
        EXPECT_EQ(t.outcome()->result, c.result) << c.what;
    }
}

TEST(Transaction, OutcomesSayWhatHappened) {
    auto refused = modbus::Transaction::write(1, 117, 2500, 1000);
    refused.sent(0);
    refused.onLine(textOf(modbus::replyLine(std::vector<std::uint8_t>{1, 0x86, 3})));
    EXPECT_EQ(modbus::describe(*refused.outcome()),
              "refused by the controller (exception 03, illegal data value)");

    auto silent = modbus::Transaction::write(1, 117, 2500, 9999);
    silent.sent(0);
    silent.onTime(5000);
    EXPECT_EQ(modbus::describe(*silent.outcome()), "no reply within 5000 ms")
        << "the wait is capped at five seconds";

    // 70000 cannot be sent, so there is no frame and the outcome is NotSent before sent() is ever
    // called.
    const auto unsendable = modbus::Transaction::write(1, 117, 70000, 1000);
    EXPECT_TRUE(unsendable.frame().empty());
    EXPECT_EQ(unsendable.outcome()->result, TransactionResult::NotSent);

    // Address 0 reaches every controller on the line and none echoes.
    const auto broadcast = modbus::Transaction::write(0, 117, 100, 1000);
    EXPECT_TRUE(broadcast.frame().empty());
    EXPECT_EQ(broadcast.outcome()->result, TransactionResult::NotSent);
    EXPECT_NE(broadcast.outcome()->detail.find("broadcast"), std::string::npos);

    auto negative = modbus::Transaction::write(1, 127, -100, 1000);
    negative.sent(0);
    // -100 travels as FF9C, so the echo's bits match the request's.
    negative.onLine(textOf(echoOf(1, 127, -100)));
    EXPECT_EQ(negative.outcome()->result, TransactionResult::Confirmed)
        << "a negative value is echoed as its two's complement";
}

TEST(Transaction, AReadTakesOnlyTheBlockItAskedFor) {
    // Register 119 is 0x77, and 01+03+00+77+00+01 = 0x7C gives the LRC 0x100 − 0x7C = 84. The
    // 20-word reply that follows is ignored because only a one-word reply answers this read.
    auto t = modbus::Transaction::read(1, 119, 1, 1000);
    EXPECT_EQ(t.frame(), ":01030077000184\n\r");
    t.sent(0);
    t.onLine(textOf(modbus::readReplyLine(1, std::vector<int>(20, 7))));
    EXPECT_FALSE(t.outcome()) << "a late live block is not the answer";
    t.onLine(textOf(modbus::readReplyLine(1, std::vector<int>{22017})));
    ASSERT_TRUE(t.outcome());
    EXPECT_EQ(t.outcome()->words, std::vector<std::int32_t>{22017});
}

}  // namespace
