// The monitoring cycle against a scripted controller that answers every
// request correctly, then against lines that must not be stored.
#include "app/monitor_cycle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "modbus/reply_frames.h"

namespace {

using app::MonitorCycle;
using app::ReplyOutcome;

// Rebuilds the text form handleReply takes from a full reply line: every ':', CR and LF that
// readReplyLine puts in is dropped and all other characters are kept in order.
modbus::ReplyText replyText(int address, const std::vector<int>& words) {
    modbus::ReplyText text;
    for (char c : modbus::readReplyLine(address, words)) {
        if (c != ':' && c != '\r' && c != '\n') {
            text.append(c);
        }
    }
    return text;
}

// Answers a read request the way the controller does.
struct ScriptedController {
    // Defaults match what the tests expect back: version 28 is the parameter of the fourth case,
    // and 22071 appears in the serial number text and in the settings image.
    int version = 28;
    int serialNumber = 22071;

    // Reads the start register and count from the 17-character request and answers with word k =
    // start + k, so a test can tell which register landed in which slot. Start 0 is the live block
    // (version in word 11, a negative value in word 1). Any other start is taken as the settings
    // block, with the serial number in word 19.
    modbus::ReplyText answer(const std::string& request) const {
        // Characters 5 to 8 are the start register and 9 to 12 the count, both in hex; e.g. "0014"
        // in 9 to 12 gives a count of 20.
        const int start = std::stoi(request.substr(5, 4), nullptr, 16);
        const int count = std::stoi(request.substr(9, 4), nullptr, 16);
        // Every block asked for here is at least 20 words, so writing words[11] and words[19]
        // stays in range.
        std::vector<int> words(static_cast<std::size_t>(count));
        for (int k = 0; k < count; ++k) {
            words[static_cast<std::size_t>(k)] = start + k;
        }
        if (start == 0) {
            words[11] = version;
            // -250 & 0xFFFF is 65286, the 16-bit two's-complement form the wire carries.
            words[1] = -250 & 0xFFFF;  // a negative register
        } else {
            words[19] = serialNumber;
        }
        return replyText(1, words);
    }
};

// One request as sent: whether the wake-up (SUB) byte went before it, and how many registers it
// asked for.
struct Step {
    bool sub;
    int count;  // registers asked for
};

// Each parameter pairs a software version with the number of settings words the cycle must ask for
// at that version.
class WireSequence : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(WireSequence, WakesUpReadsSettingsThenPollsLive) {
    const auto [version, settingsWords] = GetParam();
    // Aggregate initialization sets only the version, so the serial number stays 22071.
    ScriptedController controller{version};
    MonitorCycle cycle;
    std::vector<Step> sent;
    int phaseEnds = 0;
    int endedAtSettingsReply = 0;
    int settingsReplies = 0;
    // Fourteen ticks 200 ms apart, each answered at once at the same clock, so the watchdog never
    // comes near expiring.
    for (int tick = 0; tick < 14; ++tick) {
        const app::PollRequest poll = cycle.tick(tick * 200);
        EXPECT_FALSE(poll.watchdogExpired);
        // Keeps the register count from characters 9 to 12 of the request, the same field answer()
        // parses.
        sent.push_back({poll.wakeUpByte, std::stoi(poll.request.substr(9, 4), nullptr, 16)});
        EXPECT_EQ(poll.request.size(), 17u);
        const ReplyOutcome outcome = cycle.handleReply(controller.answer(poll.request), tick * 200);
        EXPECT_TRUE(outcome.handled);
        // Only settings replies carry the serial number text.
        if (outcome.stored == ReplyOutcome::Stored::Settings) {
            ++settingsReplies;
            EXPECT_EQ(outcome.serialNumberText, "KFR22 S/N : 22071");
        }
        // endedAtSettingsReply records how many settings replies had arrived when the phase ended,
        // which pins the end to a reply and not to a tick.
        if (outcome.settingsPhaseEnded) {
            ++phaseEnds;
            endedAtSettingsReply = settingsReplies;
        }
    }
    // Four ticks of SUB + live request, six of SUB + settings request, then
    // live requests alone.
    for (int i = 0; i < 14; ++i) {
        // Ticks 0 to 3 are the wake-up phase (SUB plus the live block), ticks 4 to 9 are the
        // settings phase (SUB plus the version's settings block), and ticks 10 to 13 are live
        // polls without SUB.
        const Step expected = i < 4    ? Step{true, 20}
                              : i < 10 ? Step{true, settingsWords}
                                       : Step{false, 20};
        EXPECT_EQ(sent[static_cast<std::size_t>(i)].sub, expected.sub) << "tick " << i;
        EXPECT_EQ(sent[static_cast<std::size_t>(i)].count, expected.count) << "tick " << i;
    }
    EXPECT_EQ(phaseEnds, 1);
    // The phase ends on the sixth settings reply and not earlier.
    EXPECT_EQ(endedAtSettingsReply, 6);
    EXPECT_EQ(cycle.state().settingsWordCount, settingsWords);
    EXPECT_EQ(cycle.state().serialNumber, 22071);
    // Word 1 went out as 65286 and must come back as -250, so live words are sign-extended from 16
    // bits.
    EXPECT_EQ(cycle.state().liveRegisters[1], -250) << "live words are signed";
    EXPECT_EQ(cycle.state().settingsImage[19], 22071);
    // The scripted controller puts start + k in word k, so 127 in settings word 27 shows that the
    // settings block is read from register 100.
    EXPECT_EQ(cycle.state().accelInputs[0], 127) << "offset1 is settings word 27";

    // A later settings phase (a change of port) takes five replies.
    cycle.requestSettings();
    // The cap of 10 stops the loop if the phase never ends. The first pass needed six settings
    // replies; a repeat must finish in five.
    int replies = 0;
    while (cycle.state().settingsReadPending && replies < 10) {
        const app::PollRequest poll = cycle.tick(5000);
        EXPECT_TRUE(poll.wakeUpByte);
        cycle.handleReply(controller.answer(poll.request), 5000);
        ++replies;
    }
    EXPECT_EQ(replies, 5);
}

// Versions 26 and 27 share a block size of 81 words; 25 has 76 and 28 has 120.
INSTANTIATE_TEST_SUITE_P(Versions, WireSequence,
                         ::testing::Values(std::pair{25, 76}, std::pair{26, 81}, std::pair{27, 81},
                                           std::pair{28, 120}));

TEST(MonitorCycle, StoresAReplyOnlyInTheBlockItAnswers) {
    ScriptedController controller;
    MonitorCycle cycle;
    // All four wake-up ticks run at clock 0, so no time passes before the settings phase.
    for (int i = 0; i < 4; ++i) {  // through the wake-up phase
        cycle.handleReply(controller.answer(cycle.tick(0).request), 0);
    }
    ASSERT_TRUE(cycle.state().settingsReadPending);
    // Taken only for its request; this reply is fed in later, once on purpose corrupted and once
    // after the phase has ended.
    const app::PollRequest settingsPoll = cycle.tick(0);
    const auto before = cycle.state().settingsImage;

    // A late live reply during the settings phase is live data, not settings.
    std::vector<int> live(20, 7);
    // A 20-word block with version 28 at word 11, shaped like an answer to the live request.
    live[11] = 28;
    ReplyOutcome outcome = cycle.handleReply(replyText(1, live), 100);
    EXPECT_EQ(outcome.stored, ReplyOutcome::Stored::Live);
    EXPECT_EQ(cycle.state().settingsImage, before);
    // The late live reply must not count toward the settings phase.
    EXPECT_EQ(cycle.state().settingsReadCount, 0);
    EXPECT_EQ(cycle.state().liveRegisters[0], 7);

    // A corrupted settings reply, a foreign one and one of the wrong size are
    // dropped: nothing stored, nothing logged, the watchdog not fed.
    modbus::ReplyText corrupt = controller.answer(settingsPoll.request);
    modbus::ReplyText flipped;
    // Every '7' in the hex digits becomes '8', so the line no longer matches its checksum; the
    // summary below counts it as a bad checksum.
    for (char c : corrupt.digits()) {
        flipped.append(c == '7' ? '8' : c);
    }
    // Address 2 with 120 words is the foreign reply. Address 1 with 50 words matches neither block
    // in size, and it is the one counted as misrouted.
    const std::vector<modbus::ReplyText> bad = {flipped, replyText(2, std::vector<int>(120, 1)),
                                                replyText(1, std::vector<int>(50, 1))};
    for (const auto& line : bad) {
        outcome = cycle.handleReply(line, 200);
        EXPECT_EQ(outcome.stored, ReplyOutcome::Stored::Nothing);
        EXPECT_FALSE(outcome.handled);
    }
    EXPECT_EQ(cycle.state().settingsImage, before);
    // 100 is the clock of the late live reply, so none of the three rejected lines moved the last
    // response time.
    EXPECT_EQ(cycle.state().lastResponseClock, 100);
    EXPECT_EQ(cycle.misroutedReplies(), 1u);
    EXPECT_EQ(cycle.rejectionSummary(), "bad checksum 1, wrong address 1, misrouted 1");

    // Once the settings phase is over, a settings block is not taken either.
    while (cycle.state().settingsReadPending) {
        cycle.handleReply(controller.answer(cycle.tick(300).request), 300);
    }
    // The same settings answer, now arriving after the phase, is refused and counted as a second
    // misrouted reply.
    outcome = cycle.handleReply(controller.answer(settingsPoll.request), 400);
    EXPECT_FALSE(outcome.handled);
    EXPECT_EQ(cycle.misroutedReplies(), 2u);
}

TEST(MonitorCycle, WatchdogExpiresAfterTwentySecondsOfSilence) {
    ScriptedController controller;
    MonitorCycle cycle;
    // With no reply ever received the base is clock 0: at 20000 ms the watchdog has not expired,
    // and at 20001 ms it has, so it expires only after more than 20000 ms.
    EXPECT_FALSE(cycle.tick(20000).watchdogExpired);
    EXPECT_TRUE(cycle.tick(20001).watchdogExpired);
    // A reply at 30000 moves the base, so the boundary becomes 50000/50001.
    cycle.handleReply(controller.answer(cycle.tick(30000).request), 30000);
    EXPECT_FALSE(cycle.tick(50000).watchdogExpired);
    EXPECT_TRUE(cycle.tick(50001).watchdogExpired);
    // A restart at 90000 sets the base without any reply, so 200 ms later the watchdog is still
    // quiet.
    cycle.restartWatchdog(90000);
    EXPECT_FALSE(cycle.tick(90200).watchdogExpired);
}

TEST(MonitorCycle, AnAddressThatCannotBeSentBuildsNoRequest) {
    MonitorCycle cycle;
    // 300 does not fit the one-byte device address (0 to 255), so tick produces an empty request.
    cycle.setDeviceAddress(300);
    EXPECT_EQ(cycle.tick(0).request, "");
}

TEST(StatusTime, HasNoLeadingZeros) {
    // Month, day and time fields carry no padding; the date has one leading space and two spaces
    // come before the time.
    EXPECT_EQ(app::statusTimeText(2009, 7, 30, 14, 5, 9), " 7/30/2009  14:5:9");
}

}  // namespace
