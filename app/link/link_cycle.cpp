/*
 * Implements the monitoring cycle's phases as a small state machine. Port and link events, and
 * each poll outcome, move phase_ through enter(), which returns a CycleStep saying whether the
 * phase changed and what notice to show. nextPoll picks the read that fits the current phase.
 * answered sends a poll's outcome to liveAnswer or settingsAnswer, which count confirmed replies
 * against the totals needed to go from WakingUp to ReadingSettings to Live. A refused or
 * wrong-size settings read goes back to WakingUp until kSettingsAttempts is reached, and
 * checkWatchdog ends polling when the controller has been silent too long.
 */
#include "app/link/link_cycle.h"

#include "settings/register_map.h"

namespace app {

namespace {

// The first start wakes the controller with four live replies; later phases
// need only the one that tells the version.
constexpr int kFirstWakeUpReplies = 4;
constexpr int kLaterWakeUpReplies = 1;
// The settings block is read six times the first time and five times after,
// the last reply being the one kept.
constexpr int kFirstSettingsReplies = 6;
constexpr int kLaterSettingsReplies = 5;

}  // namespace

// Gives each phase its display text; "?" is returned only for a value outside the enumeration.
const char* phaseName(LinkPhase phase) {
    switch (phase) {
        case LinkPhase::Closed:
            return "closed";
        case LinkPhase::WaitingForPort:
            return "waiting for the port";
        case LinkPhase::WakingUp:
            return "waking the controller";
        case LinkPhase::ReadingSettings:
            return "reading the settings";
        case LinkPhase::Live:
            return "live";
        case LinkPhase::TimedOut:
            return "timed out";
        case LinkPhase::PlayingBack:
            return "playing back";
    }
    return "?";
}

// phaseChanged compares against the phase before the move, so re-entering the same phase reports
// only its notice. The notice is always replaced, so the default empty one clears the last.
CycleStep LinkCycle::enter(LinkPhase phase, std::string notice) {
    CycleStep step;
    step.phaseChanged = phase != phase_;
    step.notice = std::move(notice);
    phase_ = phase;
    return step;
}

CycleStep LinkCycle::portOpened(std::int64_t nowMs, bool firstStart) {
    // Whoever answers now may be another valve: nothing of the last one's
    // settings counts until they are read again.
    state_.serialNumberRead = false;
    settingsKnown_ = false;
    state_.lastResponseMs = nowMs;
    // For example, a first start needs four confirmed live replies in WakingUp before the settings
    // read, while Connect or a reconnect needs one.
    wakeUpRepliesNeeded_ = firstStart ? kFirstWakeUpReplies : kLaterWakeUpReplies;
    wakeUpReplies_ = 0;
    settingsReplies_ = 0;
    // The refusal count starts over with each opened port, so attempts from an earlier connection
    // do not count toward TimedOut.
    settingsAttempts_ = 0;
    return enter(LinkPhase::WakingUp, "waiting for the controller's first reply");
}

CycleStep LinkCycle::portNotOpened(bool missing, const std::string& why) {
    // Only a missing device leads to WaitingForPort; any other failure leaves the link Closed.
    return enter(missing ? LinkPhase::WaitingForPort : LinkPhase::Closed, why);
}

CycleStep LinkCycle::hungUp(const std::string& portName) {
    return enter(
        LinkPhase::WaitingForPort,
        "the line " + portName + " hung up (adapter unplugged?); waiting for it to come back");
}

CycleStep LinkCycle::disconnected() {
    return enter(LinkPhase::Closed, "disconnected");
}

CycleStep LinkCycle::playingBack() {
    return enter(LinkPhase::PlayingBack, "playing back a recording");
}

std::optional<Poll> LinkCycle::nextPoll() const {
    const auto liveRead = [this] {
        return modbus::Transaction::read(state_.deviceAddress, settings::live::kFirstRegister,
                                         settings::live::kRegisterCount, kReadTimeoutMs);
    };
    switch (phase_) {
        case LinkPhase::WakingUp:
            // The wake byte goes with every poll until Live, because the controller may still be
            // asleep during wake-up and the settings read.
            return Poll{Poll::Block::Live, true, liveRead()};
        case LinkPhase::ReadingSettings:
            // The block size is state_.settingsWordCount, set from the version when wake-up ended.
            return Poll{
                Poll::Block::Settings, true,
                modbus::Transaction::read(state_.deviceAddress, settings::kSettingsFirstRegister,
                                          state_.settingsWordCount, kReadTimeoutMs)};
        case LinkPhase::Live:
            return Poll{Poll::Block::Live, false, liveRead()};
        // Closed, WaitingForPort, TimedOut and PlayingBack send no poll.
        default:
            return std::nullopt;
    }
}

CycleStep LinkCycle::answered(Poll::Block block, const modbus::TransactionOutcome& outcome,
                              std::int64_t nowMs) {
    // An outcome that arrives in any other phase comes from a poll sent before the link changed,
    // and is ignored.
    const bool polling = phase_ == LinkPhase::WakingUp || phase_ == LinkPhase::ReadingSettings ||
                         phase_ == LinkPhase::Live;
    if (!polling) {
        return {};  // an answer to a poll sent before the link changed
    }
    // Only a confirmed poll moves the watchdog's start here.
    if (outcome.result == modbus::TransactionResult::Confirmed) {
        state_.lastResponseMs = nowMs;
    }
    return block == Poll::Block::Live ? liveAnswer(outcome) : settingsAnswer(outcome);
}

CycleStep LinkCycle::liveAnswer(const modbus::TransactionOutcome& outcome) {
    // A reply with any other word count is treated like no reply: the registers keep their last
    // values.
    if (outcome.result != modbus::TransactionResult::Confirmed ||
        outcome.words.size() != static_cast<std::size_t>(settings::live::kRegisterCount)) {
        return {};  // the watchdog tells silence; a refused read changes nothing
    }
    for (std::size_t k = 0; k < outcome.words.size(); ++k) {
        // Each word is narrowed to a signed 16-bit register value.
        state_.liveRegisters[k] = static_cast<std::int16_t>(outcome.words[k]);
    }
    CycleStep step;
    // The && short-circuits, so replies are counted only in WakingUp. With one reply needed, the
    // first confirmed live reply moves the cycle to ReadingSettings.
    if (phase_ == LinkPhase::WakingUp && ++wakeUpReplies_ >= wakeUpRepliesNeeded_) {
        // The reply just read tells the version, and so the block's size.
        state_.settingsWordCount = settings::settingsWordCountFor(state_.softwareVersion());
        settingsReplies_ = 0;
        step = enter(LinkPhase::ReadingSettings, "Reading the settings of KFR22...");
    }
    // The sample is flagged whether or not the phase changed, in both WakingUp and Live.
    step.sample = true;
    return step;
}

CycleStep LinkCycle::settingsAnswer(const modbus::TransactionOutcome& outcome) {
    // Guards against a settings reply that arrives after a refusal has already sent the cycle back
    // to WakingUp.
    if (phase_ != LinkPhase::ReadingSettings) {
        return {};
    }
    using modbus::TransactionResult;
    if (outcome.result == TransactionResult::Refused) {
        return settingsRefused(modbus::describe(outcome));
    }
    if (outcome.result == TransactionResult::NoReply &&
        outcome.rejections.of(modbus::ReplyFault::WrongLength) > 0) {
        // A block of another size came back: this is not the valve whose
        // version was read, or the version changed.
        return settingsRefused(outcome.detail);
    }
    // Any other outcome, such as a plain NoReply or a wrong word count, changes nothing. The next
    // poll asks again, and the watchdog catches silence.
    if (outcome.result != TransactionResult::Confirmed ||
        outcome.words.size() != static_cast<std::size_t>(state_.settingsWordCount)) {
        return {};
    }
    for (std::size_t k = 0; k < outcome.words.size(); ++k) {
        // Only the first settingsWordCount words are overwritten; any words past them keep their
        // older values.
        settings_[k] = outcome.words[k];
    }
    state_.serialNumber = settings_[settings::word::kSerialNumber];
    state_.serialNumberRead = true;
    CycleStep step;
    // The first phase needs six confirmed reads: the fifth stays in ReadingSettings, and the sixth
    // enters Live with settingsRead. Nothing here sets firstSettingsPhase_ back to true, so every
    // later phase needs five.
    const int needed = firstSettingsPhase_ ? kFirstSettingsReplies : kLaterSettingsReplies;
    if (++settingsReplies_ >= needed) {
        firstSettingsPhase_ = false;
        settingsKnown_ = true;
        settingsAttempts_ = 0;
        step = enter(LinkPhase::Live);
        step.settingsRead = true;
    }
    // Every handled reply logs a sample, with the live values last read.
    step.sample = true;
    return step;
}

CycleStep LinkCycle::settingsRefused(const std::string& why) {
    // Attempts are reset only in portOpened and after a complete settings read. With
    // kSettingsAttempts at 3, the first and second refusals return to WakingUp, and the third
    // enters TimedOut.
    if (++settingsAttempts_ >= kSettingsAttempts) {
        return enter(LinkPhase::TimedOut,
                     "The controller refused the settings read: " + why + ". Tried " +
                         std::to_string(kSettingsAttempts) +
                         " times; check the device ID and the valve, then choose Connect.");
    }
    // Ask the version again: the valve on the line may be another one.
    wakeUpRepliesNeeded_ = kLaterWakeUpReplies;
    wakeUpReplies_ = 0;
    return enter(LinkPhase::WakingUp, "the controller refused the settings read (" + why +
                                          "); reading its version again");
}

CycleStep LinkCycle::checkWatchdog(std::int64_t nowMs) {
    const bool polling = phase_ == LinkPhase::WakingUp || phase_ == LinkPhase::ReadingSettings ||
                         phase_ == LinkPhase::Live;
    // With lastResponseMs at 1000, a check at 21000 does nothing and one at 21001 enters TimedOut.
    // TimedOut is not a polling phase, so the watchdog fires only once.
    if (!polling || nowMs <= state_.lastResponseMs + kWatchdogMs) {
        return {};
    }
    return enter(LinkPhase::TimedOut,
                 "no reply from the controller for " + std::to_string(kWatchdogMs / 1000) + " s");
}

void LinkCycle::assumeSettingsRead(int serialNumber) {
    // Sets the phase directly, without enter(), so no CycleStep is produced and the wake-up
    // counters are left as they were.
    phase_ = LinkPhase::Live;
    firstSettingsPhase_ = false;
    settingsKnown_ = true;
    settings_[settings::word::kSerialNumber] = serialNumber;
    state_.serialNumber = serialNumber;
    state_.serialNumberRead = true;
}

void LinkCycle::storeConfirmedWord(int word, std::int32_t value) {
    // The bounds check is against kMaxSettingsWords, not this valve's settingsWordCount.
    if (word < 0 || word >= settings::kMaxSettingsWords) {
        return;
    }
    settings_[static_cast<std::size_t>(word)] = value;
    // Keeps state_.serialNumber in step with the settings word that holds it.
    if (word == settings::word::kSerialNumber) {
        state_.serialNumber = value;
    }
}

}  // namespace app
