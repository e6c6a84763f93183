// The one queue on the line, against a scripted controller on the other end
// of a pseudo-terminal: the order requests go out in, what a tool that
// closes takes back, and what a closed line does to what was queued.
#include "app/link/line_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modbus/reply_frames.h"
#include "modbus/request_frames.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/pty_pair.h"

namespace {

using modbus::Transaction;
using modbus::TransactionOutcome;
using modbus::TransactionResult;
using testsupport::ManualClock;
using testsupport::PtyPair;
using testsupport::pumpUntil;

std::string liveReply() {
    return modbus::readReplyLine(1, std::vector<int>(20, 7));
}

struct QueueOnPty {
    QueueOnPty() { EXPECT_TRUE(port.open(serial::PortConfig(pty.slavePath()))); }

    // The next request line the program sent (wake-up bytes dropped).
    std::string nextRequest() {
        std::string line;
        while (line.find('\n') == std::string::npos && line.find(":0106") == std::string::npos) {
            const std::string got = pty.receive(1, std::chrono::milliseconds(2000));
            if (got.empty()) {
                break;
            }
            line += got;
        }
        std::string kept;
        for (const char c : line) {
            if (c != modbus::kSub) {
                kept += c;
            }
        }
        return kept;
    }

    testsupport::TempRoot root;
    PtyPair pty;
    ManualClock clock;
    serial::SerialPort port;
    app::LineQueue queue{port, clock};
};

TEST(LineQueue, AToolsRequestGoesBeforeTheNextPoll) {
    QueueOnPty q;
    std::vector<std::string> answered;
    const auto note = [&](const char* who) {
        return [&answered, who](const TransactionOutcome& o) {
            answered.push_back(std::string(who) + ":" + modbus::describe(o));
        };
    };
    q.queue.offerPoll({Transaction::read(1, 0, 20, 1000), true}, note("poll 1"));
    EXPECT_TRUE(q.queue.polling());
    EXPECT_NE(q.nextRequest().find(":010300000014"), std::string::npos);

    // While the poll is out, a tool asks and a second poll is offered.
    q.queue.submit({Transaction::write(1, 117, 2500, 5000)}, note("tool"));
    q.queue.offerPoll({Transaction::read(1, 0, 20, 1000), true}, note("poll 2"));
    EXPECT_EQ(q.queue.waiting(), 1u);
    EXPECT_TRUE(q.queue.pollWaiting());

    q.pty.send(liveReply());
    ASSERT_TRUE(pumpUntil([&] { return answered.size() == 1; }));
    const std::string write = q.nextRequest();
    EXPECT_NE(write.find(":0106007509C4"), std::string::npos) << "the tool's write went next";
    q.pty.send(write.substr(0, write.find(':') + 15) + "\r\n");  // its echo
    ASSERT_TRUE(pumpUntil([&] { return answered.size() == 2; }));
    EXPECT_NE(q.nextRequest().find(":010300000014"), std::string::npos) << "then the poll";
    q.pty.send(liveReply());
    ASSERT_TRUE(pumpUntil([&] { return answered.size() == 3; }));
    EXPECT_EQ(answered,
              (std::vector<std::string>{"poll 1:confirmed", "tool:confirmed", "poll 2:confirmed"}));
    EXPECT_TRUE(q.queue.idle());
}

TEST(LineQueue, AClosingToolTakesBackWhatItQueuedAndAClosedLineEndsTheRest) {
    QueueOnPty q;
    int toolAnswers = 0;
    std::vector<TransactionOutcome> others;
    int owner = 0;
    q.queue.submit({Transaction::read(1, 0, 20, 1000)},
                   [&](const TransactionOutcome& o) { others.push_back(o); });
    q.queue.submit(
        {Transaction::read(1, 119, 1, 1000)}, [&](const auto&) { ++toolAnswers; }, &owner);
    q.queue.submit({Transaction::read(1, 100, 1, 1000)},
                   [&](const TransactionOutcome& o) { others.push_back(o); });
    EXPECT_EQ(q.queue.forget(&owner), 1);
    EXPECT_EQ(q.queue.waiting(), 1u);

    // The line goes: the request on the wire may have been carried out, the
    // one still queued never went.
    q.queue.setUnavailableReason("the line was lost");
    q.queue.dropAll("the line was lost");
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0].result, TransactionResult::NoReply);
    EXPECT_EQ(others[1].result, TransactionResult::NotSent);
    EXPECT_EQ(modbus::describe(others[1]), "not sent: the line was lost");
    EXPECT_EQ(toolAnswers, 0);

    q.port.close();
    q.queue.submit({Transaction::read(1, 0, 20, 1000)},
                   [&](const TransactionOutcome& o) { others.push_back(o); });
    ASSERT_EQ(others.size(), 3u) << "refused at once, with the reason";
    EXPECT_EQ(modbus::describe(others[2]), "not sent: the line was lost");
}

TEST(LineQueue, ALineNobodyAskedForIsCountedNotTaken) {
    QueueOnPty q;
    q.pty.send(liveReply());
    std::optional<TransactionOutcome> outcome;
    // The stray line is judged before the next request goes out, so it can
    // never be taken for that request's reply.
    pumpUntil([] { return false; }, 100);
    q.queue.submit({Transaction::read(1, 0, 20, 1000)},
                   [&](const TransactionOutcome& o) { outcome = o; });
    q.clock.ms += 1000;
    pumpUntil([&] { return outcome.has_value(); }, 300);
    q.queue.checkDeadline();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, TransactionResult::NoReply);
    EXPECT_EQ(q.queue.rejectionSummary(), "unasked 1");
}

}  // namespace
