// The link's phases as pure logic, without a port or a simulator: a table of
// {phase, event, port result} -> {phase, bytes the next poll writes, notice}.
#include "app/link/link_cycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "modbus/request_frames.h"

namespace {

using app::CycleStep;
using app::LinkCycle;
using app::LinkPhase;
using app::Poll;
using modbus::TransactionOutcome;
using modbus::TransactionResult;

// Builds a reply that the cycle treats as answered, carrying the given register words.
TransactionOutcome confirmed(std::vector<std::int32_t> words) {
    TransactionOutcome outcome;
    outcome.result = TransactionResult::Confirmed;
    outcome.words = std::move(words);
    return outcome;
}

// A 20-word live block with the software version in word 11 and a demand word of 0xFF06, which as
// a signed 16-bit value is 65286 - 65536 = -250.
TransactionOutcome liveBlock(int version) {
    std::vector<std::int32_t> words(20, 0);
    words[11] = version;
    words[1] = 0xFF06;  // a negative demand
    return confirmed(words);
}

// A settings block of count words, all 5 except word 19, which holds the serial number; count must
// be above 19.
TransactionOutcome settingsBlock(int count, int serial = 22017) {
    std::vector<std::int32_t> words(static_cast<std::size_t>(count), 5);
    words[19] = serial;
    return confirmed(words);
}

// A controller exception reply carrying the given exception code.
TransactionOutcome refused(int code) {
    TransactionOutcome outcome;
    outcome.result = TransactionResult::Refused;
    outcome.exceptionCode = code;
    return outcome;
}

// A block of another size came back: the read waited out its time.
TransactionOutcome wrongLength() {
    // Models a read that the queue turned away for its register count: NoReply with a WrongLength
    // rejection counted, which the cycle must tell apart from plain silence.
    TransactionOutcome outcome;
    outcome.result = TransactionResult::NoReply;
    outcome.detail = "no reply within 1000 ms (turned away: wrong number of registers 1)";
    outcome.rejections.add(modbus::ReplyFault::WrongLength);
    return outcome;
}

// What the next poll puts on the wire: a wake-up byte as "SUB ", then the
// request line without its line end.
std::string nextBytes(const LinkCycle& cycle) {
    // Phases that do not poll have no next poll, and the table shows that as an empty string.
    const auto poll = cycle.nextPoll();
    if (!poll) {
        return "";
    }
    std::string frame = poll->transaction.frame();
    frame = frame.substr(0, frame.find('\n'));
    return (poll->wakeUpByte ? "SUB " : "") + frame;
}

CycleStep answer(LinkCycle& cycle, const TransactionOutcome& outcome, std::int64_t nowMs = 0) {
    // Answers whichever block the cycle would poll next; nextPoll() must not be empty here, so
    // this is only used where a poll is due.
    return cycle.answered(cycle.nextPoll()->block, outcome, nowMs);
}

// A cycle brought to a phase: opened (not the first start), the version
// read, the settings read.
LinkCycle liveCycle(int version = 28) {
    // A later open with false means one live reply is enough before the settings read begins.
    LinkCycle cycle;
    cycle.portOpened(0, false);
    answer(cycle, liveBlock(version));
    // The first phase ends after six settings replies, and the loop stops early once the phase
    // leaves ReadingSettings; each block takes its size from state().settingsWordCount so it
    // matches the version just read.
    for (int i = 0; i < 6 && cycle.phase() == LinkPhase::ReadingSettings; ++i) {
        answer(cycle, settingsBlock(cycle.state().settingsWordCount));
    }
    return cycle;
}

// Stops after the version reply, so the next poll is the settings read.
LinkCycle readingSettings(int version = 28) {
    LinkCycle cycle;
    cycle.portOpened(0, false);
    answer(cycle, liveBlock(version));
    return cycle;
}

// Expected request lines: the live read, and the settings reads of 120 and 76 words that versions
// 28 and 25 ask for in the rows below.
const std::string kLive = ":010300000014E8";
const std::string kSettings120 = ":01030064007820";
const std::string kSettings76 = ":01030064004C4C";

// One table row: a factory for the starting cycle, one event applied to it, and the phase, next
// bytes and notice text expected afterwards.
struct Row {
    const char* name;
    std::function<LinkCycle()> from;
    std::function<CycleStep(LinkCycle&)> event;
    LinkPhase phase;
    std::string bytes;
    std::string notice;  // a part of it; empty: none
};

class PhaseTable : public ::testing::TestWithParam<Row> {};

// Each row builds a fresh cycle from its factory, so no state passes from one row to the next.
TEST_P(PhaseTable, EventsMoveThePhase) {
    const Row& row = GetParam();
    LinkCycle cycle = row.from();
    const CycleStep step = row.event(cycle);
    EXPECT_EQ(cycle.phase(), row.phase) << app::phaseName(cycle.phase());
    EXPECT_EQ(nextBytes(cycle), row.bytes);
    if (row.notice.empty()) {
        EXPECT_EQ(step.notice, "");
    } else {
        EXPECT_NE(step.notice.find(row.notice), std::string::npos) << step.notice;
    }
}

// Each event is tried from the phase it normally arrives in; two watchdog rows check the boundary,
// where exactly kWatchdogMs stays Live and one millisecond more times out.
const Row kRows[] = {
    {"StartOpensThePort", [] { return LinkCycle(); },
     [](LinkCycle& c) { return c.portOpened(0, true); }, LinkPhase::WakingUp, "SUB " + kLive,
     "first reply"},
    {"AMissingPortIsWaitedFor", [] { return LinkCycle(); },
     [](LinkCycle& c) { return c.portNotOpened(true, "waiting for COM2 to be plugged in"); },
     LinkPhase::WaitingForPort, "", "waiting for COM2"},
    {"ARefusedPortStaysClosed", [] { return LinkCycle(); },
     [](LinkCycle& c) { return c.portNotOpened(false, "COM2 could not be opened: no permission"); },
     LinkPhase::Closed, "", "no permission"},
    {"TheFirstStartNeedsFourLiveReplies",
     [] {
         // After an open on the first start, three live replies are not enough: the cycle is still
         // waking the controller, with the wake-up byte sent before the live read.
         LinkCycle c;
         c.portOpened(0, true);
         return c;
     },
     [](LinkCycle& c) {
         for (int i = 0; i < 3; ++i) {
             answer(c, liveBlock(28));
         }
         return CycleStep{};
     },
     LinkPhase::WakingUp, "SUB " + kLive, ""},
    {"TheVersionSizesTheSettingsRead",
     [] {
         // A version of 25 answered after a later open sizes the settings read at 76 words.
         LinkCycle c;
         c.portOpened(0, false);
         return c;
     },
     [](LinkCycle& c) { return answer(c, liveBlock(25)); }, LinkPhase::ReadingSettings,
     "SUB " + kSettings76, "Reading the settings"},
    {"SixSettingsRepliesEndTheFirstPhase", [] { return readingSettings(); },
     [](LinkCycle& c) {
         // Six full-size settings replies end the first phase; the last step reports settingsRead,
         // and the next poll is the live block with no wake-up byte.
         CycleStep last;
         for (int i = 0; i < 6; ++i) {
             last = answer(c, settingsBlock(120));
         }
         EXPECT_TRUE(last.settingsRead);
         return last;
     },
     LinkPhase::Live, kLive, ""},
    {"ARefusedSettingsReadAsksTheVersionAgain", [] { return readingSettings(); },
     [](LinkCycle& c) { return answer(c, refused(2)); }, LinkPhase::WakingUp, "SUB " + kLive,
     "reading its version again"},
    {"ABlockOfAnotherSizeAsksTheVersionAgain", [] { return readingSettings(); },
     [](LinkCycle& c) { return answer(c, wrongLength()); }, LinkPhase::WakingUp, "SUB " + kLive,
     "wrong number of registers"},
    {"ThreeRefusalsStopTheCycleWithTheReason", [] { return readingSettings(); },
     [](LinkCycle& c) {
         // Each refusal sends the cycle back to WakingUp, and a live reply then returns it to the
         // settings read, so every one of the kSettingsAttempts tries is a real settings read; the
         // last refusal times the cycle out and gives the refusal as its notice.
         CycleStep last;
         for (int i = 0; i < LinkCycle::kSettingsAttempts; ++i) {
             last = answer(c, refused(2));
             if (c.phase() == LinkPhase::WakingUp) {
                 answer(c, liveBlock(28));
             }
         }
         return last;
     },
     LinkPhase::TimedOut, "",
     "The controller refused the settings read: refused by the controller"},
    {"SilenceInASettingsReadIsLeftToTheWatchdog", [] { return readingSettings(); },
     [](LinkCycle& c) {
         // A settings read with no reply and no rejection leaves the phase unchanged and repeats
         // the same read; only the watchdog decides when the silence has lasted too long.
         TransactionOutcome silent;
         silent.result = TransactionResult::NoReply;
         return answer(c, silent);
     },
     LinkPhase::ReadingSettings, "SUB " + kSettings120, ""},
    {"AHangUpIsWaitedFor", [] { return liveCycle(); },
     [](LinkCycle& c) { return c.hungUp("COM2"); }, LinkPhase::WaitingForPort, "",
     "the line COM2 hung up"},
    {"TheWatchdogStopsPolling", [] { return liveCycle(); },
     [](LinkCycle& c) { return c.checkWatchdog(app::kWatchdogMs + 1); }, LinkPhase::TimedOut, "",
     "no reply from the controller for 20 s"},
    {"TheWatchdogWaitsItsTwentySeconds", [] { return liveCycle(); },
     [](LinkCycle& c) { return c.checkWatchdog(app::kWatchdogMs); }, LinkPhase::Live, kLive, ""},
    {"DisconnectCloses", [] { return liveCycle(); }, [](LinkCycle& c) { return c.disconnected(); },
     LinkPhase::Closed, "", "disconnected"},
    {"PlayBackStopsPolling", [] { return liveCycle(); },
     [](LinkCycle& c) { return c.playingBack(); }, LinkPhase::PlayingBack, "", "recording"},
    {"ALateAnswerAfterDisconnectChangesNothing",
     [] {
         // A reply to a poll sent before the disconnect arrives afterwards; the cycle stays closed
         // and gives no notice.
         LinkCycle c = liveCycle();
         c.disconnected();
         return c;
     },
     [](LinkCycle& c) { return c.answered(Poll::Block::Live, liveBlock(28), 0); },
     LinkPhase::Closed, "", ""},
    {"ConnectAfterATimeOutStartsAgain",
     [] {
         // After the watchdog has timed out, opening the port again restarts the wake-up and gives
         // its notice.
         LinkCycle c = liveCycle();
         c.checkWatchdog(app::kWatchdogMs + 1);
         return c;
     },
     [](LinkCycle& c) { return c.portOpened(app::kWatchdogMs + 5, false); }, LinkPhase::WakingUp,
     "SUB " + kLive, "first reply"},
};

// Each instance takes its row's name as its test name; gtest needs these names to be unique and
// made only of letters, digits or underscores.
std::string rowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, PhaseTable, ::testing::ValuesIn(kRows), rowName);

// A 2.5 valve swapped for a 2.8 one on the same link, and back: each
// settings phase takes its size from the valve on the line now.
TEST(LinkCycle, AValveOfAnotherVersionIsReadAtItsOwnSize) {
    // Version 25 sizes the settings at 76 words.
    LinkCycle cycle = liveCycle(25);
    EXPECT_EQ(cycle.state().settingsWordCount, 76);
    EXPECT_TRUE(cycle.settingsKnown());
    // After a hang-up and a reopen, the cycle forgets both the settings and the serial, because
    // the valve on the line may have changed.
    cycle.hungUp("COM2");
    cycle.portOpened(1000, false);
    EXPECT_FALSE(cycle.settingsKnown()) << "the image is not this valve's until read";
    EXPECT_FALSE(cycle.state().serialNumberRead);
    // The valve is now a 2.8, so the read is 120 words, and five replies end this later phase.
    answer(cycle, liveBlock(28));
    EXPECT_EQ(nextBytes(cycle), "SUB " + kSettings120);
    for (int i = 0; i < 5; ++i) {  // five replies end a later phase
        answer(cycle, settingsBlock(120, 33));
    }
    EXPECT_EQ(cycle.phase(), LinkPhase::Live);
    // The serial comes from word 19 of the newly read settings.
    EXPECT_EQ(cycle.state().serialNumber, 33);

    // Reopening without a hang-up also resizes the read to suit the valve now on the line.
    cycle.portOpened(2000, false);
    answer(cycle, liveBlock(25));
    EXPECT_EQ(nextBytes(cycle), "SUB " + kSettings76);
}

TEST(LinkCycle, LiveWordsAreSignedAndEveryHandledReplyIsASample) {
    // readingSettings has already taken the live block, so its 0xFF06 demand word reads back
    // signed as -250.
    LinkCycle cycle = readingSettings();
    EXPECT_EQ(cycle.state().liveRegisters[1], -250);
    EXPECT_TRUE(answer(cycle, settingsBlock(120)).sample) << "a settings reply logs a sample too";
    // A reply with nothing handled in it gives no sample.
    TransactionOutcome silent;
    silent.result = TransactionResult::NoReply;
    EXPECT_FALSE(answer(cycle, silent).sample);
}

}  // namespace
