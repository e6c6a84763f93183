// Faults of writes and the write log line, without a line.

#include <gtest/gtest.h>

#include <string>

#include "modbus/request_frames.h"
#include "sim/fault_plan.h"
#include "sim/write_log.h"

namespace {

using sim::ExceptionCode;
using sim::FaultPlan;
using sim::HeardWrite;

// The echo of a write is the request frame itself with the line ending added, which makes it the
// expected untouched reply.
std::string echoOf(int reg, int value) {
    return modbus::buildWriteRequest(1, reg, value) + "\r\n";
}

const std::string kRefusal = ":01860376\r\n";  // exception 3 to function 6

// shapeWriteReply counts write replies from 1. Reply 1 passes, reply 2 is dropped, and replies 3
// and 4 get a wrong value. Reply 4 here is the refusal, which has no value, so it passes. Reply 5
// passes again.
TEST(WriteFaults, DropAndWrongEchoHitOnlyTheWritesNamed) {
    sim::FaultOptions faults;
    faults.droppedWriteEchoes = {2};
    faults.wrongWriteEchoes = {3, 4};
    FaultPlan plan(faults);
    const std::string echo = echoOf(117, 65535);

    EXPECT_EQ(plan.shapeWriteReply(echo).line, echo);
    const sim::ShapedReply dropped = plan.shapeWriteReply(echo);
    EXPECT_TRUE(dropped.pieces.empty());
    EXPECT_EQ(dropped.line, "");
    // The wrong value wraps and the line keeps a correct LRC.
    const sim::ShapedReply wrong = plan.shapeWriteReply(echo);
    // Here 65535 becomes 0.
    EXPECT_EQ(wrong.line, echoOf(117, 0));
    ASSERT_EQ(wrong.pieces.size(), 1u);
    // A shaped line goes out as one piece holding the whole line. A dropped echo has no pieces at
    // all.
    EXPECT_EQ(wrong.pieces[0].bytes, wrong.line);
    // An exception reply has no value to get wrong.
    EXPECT_EQ(plan.shapeWriteReply(kRefusal).line, kRefusal);
    EXPECT_EQ(plan.shapeWriteReply(echo).line, echo);
    // Reads do not count as writes.
    EXPECT_EQ(plan.shape(":0103020FA04B\r\n").line, ":0103020FA04B\r\n");
}

// Write replies wait slowMs + writeEchoDelayMs = 20 + 300 = 320 ms, refusals included. A read
// reply waits only the 20 ms.
TEST(WriteFaults, DelayAddsToSlowForWritesOnly) {
    sim::FaultOptions faults;
    faults.slowMs = 20;
    faults.writeEchoDelayMs = 300;
    FaultPlan plan(faults);
    EXPECT_EQ(plan.shapeWriteReply(echoOf(117, 1)).turnaround.count(), 320);
    EXPECT_EQ(plan.shapeWriteReply(kRefusal).turnaround.count(), 320);
    EXPECT_EQ(plan.shape(":0103020FA04B\r\n").turnaround.count(), 20);
}

// The dropped echo does not count toward badLrcEvery. The next echo is reply 1 and goes out
// intact, and the one after, reply 2, gets the wrong LRC.
TEST(WriteFaults, ReplyFaultsStillApplyToWriteEchoesAndADroppedOneIsNoReply) {
    sim::FaultOptions faults;
    faults.droppedWriteEchoes = {1};
    faults.badLrcEvery = 2;
    FaultPlan plan(faults);
    const std::string echo = echoOf(117, 7);
    plan.shapeWriteReply(echo);                        // dropped, not a reply
    EXPECT_EQ(plan.shapeWriteReply(echo).line, echo);  // reply 1
    EXPECT_EQ(plan.shapeWriteReply(echo).line, sim::withWrongLrc(echo));
}

// Each log line gives the register and value heard, then "stored" or "refused:<code>", then what
// went back. That is "echo", "echo:<value>" when the echoed value differs, "echo bad-lrc",
// "exception:<code>", or "none" when nothing was sent.
TEST(WriteLog, OneLinePerWriteSaysWhatWasStoredAndWhatWentOnTheLine) {
    const HeardWrite stored{117, 3500, ExceptionCode::None};
    const HeardWrite refused{117, 3500, ExceptionCode::IllegalDataValue};
    // The value is logged in decimal: 0x1234 appears as 4660.
    const HeardWrite store{176, 0x1234, ExceptionCode::None};
    struct Case {
        HeardWrite write;
        std::string sent;
        std::string line;
    };
    const Case cases[] = {
        {stored, echoOf(117, 3500), "write 117 3500 stored echo"},
        {stored, "", "write 117 3500 stored none"},
        {stored, echoOf(117, 3501), "write 117 3500 stored echo:3501"},
        {stored, sim::withWrongLrc(echoOf(117, 3500)), "write 117 3500 stored echo bad-lrc"},
        {stored,
         ":018604"
         "75\r\n",
         "write 117 3500 stored exception:4"},
        {refused, kRefusal, "write 117 3500 refused:3 exception:3"},
        {refused, "", "write 117 3500 refused:3 none"},
        {store, echoOf(176, 0x1234), "write 176 4660 stored echo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim::writeLogLine(c.write, c.sent), c.line) << c.sent;
    }
}

}  // namespace
