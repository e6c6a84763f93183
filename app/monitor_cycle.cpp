/*
 * Turns poll ticks and reply lines into the monitoring phases. tick asks for the live block while
 * waking up or when no settings read is pending, and for the settings block otherwise, with a
 * wake-up byte first in both of those phases. It also reports the watchdog once no handled reply
 * has come for kWatchdogMs. handleReply validates a line and routes its words by their count into
 * the live registers or, while a settings read is pending, into the settings image. storeLive
 * moves wake-up on to the settings read, and storeSettings ends the settings phase. All state
 * lives in state_, which only members of MonitorCycle change.
 */
#include "app/monitor_cycle.h"

#include <cstdio>

#include "modbus/request_frames.h"

namespace app {

namespace {

using settings::live::kFirstRegister;
namespace word = settings::word;
// Settings words are copied, in this order, into accelInputs by copyAccelInputs, so this array's
// length must not exceed accelInputs.
constexpr int kAccelInputWords[7] = {word::kOffset1,     word::kOffset2,     word::kOffset3,
                                     word::kAccelSlope1, word::kAccelSlope2, word::kAccelSlope3,
                                     word::kLightOff};
// The settings phase ends at the reply that finds more than this many.
constexpr int kSettingsRepliesBeforeEnd = 4;
// Wake-up counts live replies from 0, and the reply that finds the count at 3 ends it. So the
// fourth live reply during wake-up starts the settings read.
constexpr int kWakeUpReplies = 3;

std::string softwareVersionText(int versionRegister) {
    char text[64];
    std::snprintf(text, sizeof text, "Software Ver : %.1f", versionRegister / 10.0);
    return text;
}

}  // namespace

PollRequest MonitorCycle::tick(std::int64_t nowMs) {
    PollRequest poll;
    if (state_.wakeUpPhase) {
        poll.wakeUpByte = true;
        // Clearing the pending flag while waking keeps every wake-up tick on the live block, even
        // after requestSettings; storeLive sets it again when wake-up ends.
        state_.settingsReadPending = false;
    }
    char request[18];
    int built = 0;
    if (state_.settingsReadPending) {
        poll.wakeUpByte = true;
        // The word count is recomputed from the last live software-version register before each
        // settings request, so handleReply expects a block of that size.
        recomputeSettingsWordCount();
        built = modbus::buildReadRequest(state_.deviceAddress, settings::kSettingsFirstRegister,
                                         state_.settingsWordCount, request);
    } else {
        built = modbus::buildReadRequest(state_.deviceAddress, kFirstRegister, kLiveRegisterCount,
                                         request);
    }
    // The request is copied into the poll only when the builder returns 0; on any other result the
    // request line stays empty.
    if (built == 0) {
        poll.request = request;
    }
    // The test is strictly later: with the last handled reply at 5000 ms, a tick at 25000 ms is
    // still in time and one at 25001 ms reports expiry.
    poll.watchdogExpired = nowMs > state_.lastResponseClock + kWatchdogMs;
    return poll;
}

ReplyOutcome MonitorCycle::handleReply(const modbus::ReplyText& line, std::int64_t nowMs) {
    ReplyOutcome outcome;
    // A line that fails validation returns an outcome with handled false; rejections_ goes to the
    // validator along with the line.
    const auto reply = modbus::acceptReadReply(line, state_.deviceAddress, rejections_);
    if (!reply) {
        return outcome;
    }
    const auto words = static_cast<int>(reply->words.size());
    // The live size is tested first, so a 20-word reply always lands in the live registers. A
    // settings-sized reply outside a pending settings read counts as misrouted.
    if (words == kLiveRegisterCount) {
        storeLive(*reply, outcome);
    } else if (state_.settingsReadPending && words == state_.settingsWordCount) {
        storeSettings(*reply, outcome);
    } else {
        ++misrouted_;
        return outcome;
    }
    // Only a stored reply refreshes lastResponseClock, so dropped lines let the watchdog run out.
    outcome.handled = true;
    state_.lastResponseClock = nowMs;
    return outcome;
}

void MonitorCycle::storeLive(const modbus::ReadReply& reply, ReplyOutcome& outcome) {
    for (int k = 0; k < kLiveRegisterCount; ++k) {
        // Each word is narrowed to a signed 16-bit value, so a word of 65535 is stored as -1.
        state_.liveRegisters[static_cast<std::size_t>(k)] =
            static_cast<std::int16_t>(reply.words[static_cast<std::size_t>(k)]);
    }
    outcome.stored = ReplyOutcome::Stored::Live;
    if (state_.wakeUpPhase && !state_.settingsReadPending) {
        if (state_.wakeUpCount >= kWakeUpReplies) {
            state_.wakeUpPhase = false;
            state_.settingsReadPending = true;
            state_.wakeUpCount = 0;
        } else {
            // The word count is kept in step with the version register while waking, so it is
            // ready when the settings read begins.
            recomputeSettingsWordCount();
            ++state_.wakeUpCount;
        }
    }
}

void MonitorCycle::storeSettings(const modbus::ReadReply& reply, ReplyOutcome& outcome) {
    for (std::size_t k = 0; k < reply.words.size(); ++k) {
        state_.settingsImage[k] = reply.words[k];
    }
    // The serial number is taken from the new image and marked read, which lets SampleLog file the
    // samples it held.
    state_.serialNumber = state_.settingsImage[word::kSerialNumber];
    state_.serialNumberRead = true;
    // The count is tested before the increment. In the first phase the replies counting 0 to 4 are
    // only stored, and the sixth reply ends the phase. The increment after the reset leaves the
    // count at 1 for the next phase.
    if (state_.settingsReadCount > kSettingsRepliesBeforeEnd) {
        state_.settingsReadPending = false;
        state_.settingsReadCount = 0;
        outcome.settingsPhaseEnded = true;
    }
    ++state_.settingsReadCount;
    copyAccelInputs();
    outcome.stored = ReplyOutcome::Stored::Settings;
    outcome.serialNumberText = "KFR22 S/N : " + std::to_string(state_.serialNumber);
    // The version text comes from the live registers, that is from the last live reply: a register
    // of 28 shows as Software Ver : 2.8.
    outcome.softwareVersionText =
        softwareVersionText(state_.liveRegisters[settings::live::kSoftwareVersion]);
}

void MonitorCycle::copyAccelInputs() {
    for (std::size_t i = 0; i < std::size(kAccelInputWords); ++i) {
        state_.accelInputs[i] = state_.settingsImage[static_cast<std::size_t>(kAccelInputWords[i])];
    }
}

void MonitorCycle::storeConfirmedWord(int word, std::int32_t value) {
    // Words outside the settings image are ignored. The serial number and acceleration copies are
    // refreshed in case the word is one of them, but serialNumberRead is left as it is.
    if (word < 0 || word >= settings::kMaxSettingsWords) {
        return;
    }
    state_.settingsImage[static_cast<std::size_t>(word)] = value;
    state_.serialNumber = state_.settingsImage[word::kSerialNumber];
    copyAccelInputs();
}

void MonitorCycle::replaceSettingsImage(const settings::SettingsImage& image) {
    state_.settingsImage = image;
    copyAccelInputs();
}

void MonitorCycle::recomputeSettingsWordCount() {
    state_.settingsWordCount =
        settings::settingsWordCountFor(state_.liveRegisters[settings::live::kSoftwareVersion]);
}

std::string MonitorCycle::rejectionSummary() const {
    // Counted rejections give the counters' summary, and misrouted replies are appended after a
    // comma. With neither, the text is none; for example, no rejections and 2 misrouted give
    // misrouted 2.
    std::string text = rejections_.total() == 0 && rejections_.of(modbus::ReplyFault::Empty) == 0
                           ? std::string()
                           : rejections_.summary();
    if (misrouted_ > 0) {
        text += (text.empty() ? "" : ", ") + std::string("misrouted ") + std::to_string(misrouted_);
    }
    return text.empty() ? "none" : text;
}

std::string statusTimeText(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    // Fields are unpadded, so minute 5 shows as 5, not 05.
    std::snprintf(text, sizeof text, " %u/%u/%u  %u:%u:%u", static_cast<unsigned>(month),
                  static_cast<unsigned>(day), static_cast<unsigned>(year),
                  static_cast<unsigned>(hour), static_cast<unsigned>(minute),
                  static_cast<unsigned>(second));
    return text;
}

}  // namespace app
