// The comm thread over a real pseudo-terminal pair: one notification per
// arm, delivered on the GUI thread to the window that armed last.
#include <gtest/gtest.h>

#include <cerrno>

#include "modbus/reply_collector.h"
#include "serial/serial_port.h"
#include "tests/support/message_recorder.h"
#include "tests/support/pty_pair.h"

namespace {

using platform::kLineEventMessage;
using serial::CommWaitRequest;
using serial::kReplyReadyEvent;
using serial::PortConfig;
using serial::SerialPort;
using testsupport::drainPostedMessages;
using testsupport::MessageRecorder;
using testsupport::PtyPair;
using testsupport::pumpUntil;

// Arms a wait that posts one notification to the window when a line feed arrives.
CommWaitRequest lineFeedFor(const MessageRecorder& window) {
    return CommWaitRequest::notifyWindow(window.handle()).onEventChar('\n');
}

// Each test gets a fresh pseudo-terminal pair, a port and a recorder; members are built in
// declaration order, so the pair exists before SetUp opens its slave side.
class CommThreadTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(port.open(PortConfig(pty.slavePath()))); }

    PtyPair pty;
    SerialPort port;
    MessageRecorder window;
};

TEST_F(CommThreadTest, OneArmGivesOneNotificationWithTheReplyReadable) {
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    pty.send(":0103040001FF");
    // The first reply arrives in two pieces; its line feed ends the armed wait, and the second
    // reply's line feed finds no wait armed.
    pty.send("FFF9\r\n:0103040002FFFFF8\r\n");
    ASSERT_TRUE(pumpUntil([&] { return window.count(kLineEventMessage) == 1; }));
    // A normal event has code kReplyReadyEvent and detail 0, while a hang-up below gives code 0
    // and detail EIO.
    EXPECT_EQ(window.messages[0].code, kReplyReadyEvent);
    EXPECT_EQ(window.messages[0].detail, 0);

    // Both lines have reached the stream; the collector keeps the last.
    ASSERT_TRUE(pumpUntil([&] {
        modbus::ReplyText text;
        // clear resets the stream's failure state, so each retry reads afresh after an earlier
        // attempt came up short.
        port.clear();
        modbus::collectReply(port, text);
        return text.digits() == "0103040002FFFFF8";
    }));
    drainPostedMessages(window);
    EXPECT_EQ(window.count(kLineEventMessage), 1u) << "the second line feed had no wait armed";
}

TEST_F(CommThreadTest, ALineWithoutLineFeedNotifiesNothing) {
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    pty.send(":0103040001FFFFF9\r");
    // Re-arming for a second window and sending a line feed proves the first
    // line's bytes have been seen before we look.
    MessageRecorder later;
    // A single character becomes readable only once the first line's bytes have reached the port;
    // clear lets each retry read again.
    ASSERT_TRUE(pumpUntil([&] {
        char c = 0;
        port.clear();
        return static_cast<bool>(port >> c);
    }));
    // The carriage return alone ended nothing, so the first window must still have no
    // notification.
    ASSERT_TRUE(port.arm(lineFeedFor(later)));
    pty.send("\n");
    ASSERT_TRUE(pumpUntil([&] { return later.count(kLineEventMessage) == 1; }));
    EXPECT_EQ(window.count(kLineEventMessage), 0u);
}

TEST_F(CommThreadTest, ReArmingMovesTheNotificationToTheNewWindow) {
    MessageRecorder dialog;
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    // The second arm replaces the first wait before any byte arrives.
    ASSERT_TRUE(port.arm(lineFeedFor(dialog)));
    pty.send("reply\n");
    ASSERT_TRUE(pumpUntil([&] { return dialog.count(kLineEventMessage) == 1; }));
    drainPostedMessages(window);
    EXPECT_EQ(window.count(kLineEventMessage), 0u) << "the replaced wait ended silently";

    // And back again, as a tool hands the port back to the main window.
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    pty.send("reply\n");
    ASSERT_TRUE(pumpUntil([&] { return window.count(kLineEventMessage) == 1; }));
    drainPostedMessages(dialog);
    // The dialog keeps exactly the one notification it had; the new wait went to the window.
    EXPECT_EQ(dialog.count(kLineEventMessage), 1u);
}

TEST_F(CommThreadTest, ClosingDuringAWaitPostsNothing) {
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    // Data sent after close must post nothing, even though a wait was armed.
    ASSERT_TRUE(port.close());
    pty.send("late reply\n");
    drainPostedMessages(window);
    EXPECT_EQ(window.count(kLineEventMessage), 0u);
}

TEST_F(CommThreadTest, SwitchingTheEventCharacterReappliesTheLineSettings) {
    // lineSettingsApplications counts how often the line settings were applied, starting from the
    // count at open.
    const int atOpen = port.lineSettingsApplications();
    const auto colonFor = [](const MessageRecorder& w) {
        return CommWaitRequest::notifyWindow(w.handle()).onEventChar(':');
    };
    ASSERT_TRUE(port.arm(colonFor(window)));
    // ':' differs from the character set at open, so the settings are applied once more.
    EXPECT_EQ(port.lineSettingsApplications(), atOpen + 1);
    ASSERT_TRUE(port.arm(colonFor(window)));
    EXPECT_EQ(port.lineSettingsApplications(), atOpen + 1) << "same character: not applied again";
    EXPECT_EQ(port.appliedConfig().line.eventChar, ':');

    // A line feed does not end this wait; the start of a reply does.
    pty.send("end of something\n");
    // The colon arrives without any line feed after it and still ends the wait.
    pty.send(":01");
    ASSERT_TRUE(pumpUntil([&] { return window.count(kLineEventMessage) == 1; }));

    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    // Going back to the line feed is a change as well, so the count rises again.
    EXPECT_EQ(port.lineSettingsApplications(), atOpen + 2);
}

TEST_F(CommThreadTest, AHangUpIsReportedOnceAndThenNothing) {
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    // The hang-up ends the armed wait with code 0 and detail EIO and leaves lineDown true.
    pty.hangUp();
    ASSERT_TRUE(pumpUntil([&] { return window.count(kLineEventMessage) == 1; }));
    EXPECT_EQ(window.messages[0].code, 0u);
    EXPECT_EQ(window.messages[0].detail, EIO);
    EXPECT_TRUE(port.lineDown());

    // The window re-arms as it always does; no notification loop follows.
    EXPECT_FALSE(port.arm(lineFeedFor(window)));
    EXPECT_TRUE(port.fail());
    port.clear();
    EXPECT_EQ(port.write("x"), -1);
    drainPostedMessages(window);
    EXPECT_EQ(window.count(kLineEventMessage), 1u);
    EXPECT_TRUE(port.close());
}

// When the hang-up happens with no wait armed, the next arm still succeeds, but its wait reports
// the hang-up at once as the second notification; the arm after that fails.
TEST_F(CommThreadTest, AHangUpWhileNotArmedFailsTheNextWait) {
    ASSERT_TRUE(port.arm(lineFeedFor(window)));
    pty.send("\n");
    ASSERT_TRUE(pumpUntil([&] { return window.count(kLineEventMessage) == 1; }));
    pty.hangUp();
    ASSERT_TRUE(pumpUntil([&] { return port.lineDown(); }));
    EXPECT_TRUE(port.arm(lineFeedFor(window)));
    ASSERT_TRUE(pumpUntil([&] { return window.count(kLineEventMessage) == 2; }));
    EXPECT_EQ(window.messages[1].code, 0u);
    EXPECT_FALSE(port.arm(lineFeedFor(window)));
    drainPostedMessages(window);
    EXPECT_EQ(window.count(kLineEventMessage), 2u);
}

}  // namespace
