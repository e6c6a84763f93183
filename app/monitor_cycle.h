#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datalog/live_values.h"
#include "modbus/reply_text.h"
#include "modbus/reply_validation.h"
#include "settings/register_map.h"

namespace app {

using datalog::kLiveRegisterCount;
inline constexpr int kWatchdogMs = 20000;

// The process-wide monitoring state the main window owns.
struct MonitorState {
    int deviceAddress = 1;
    bool portReady = false;
    int settingsWordCount = 76;
    bool settingsReadPending = true;
    bool wakeUpPhase = true;
    int wakeUpCount = 0;
    int settingsReadCount = 0;
    std::int64_t lastResponseClock = 0;
    datalog::LiveRegisters liveRegisters;
    settings::SettingsImage settingsImage{};
    // Copies of settings words 27, 29, 31, 26, 28, 30, 32 for the
    // acceleration views: offset1..3, accel_slope_1..3, lightoff.
    std::array<std::int32_t, 7> accelInputs{};
    int serialNumber = 0;  // settings word 19 at the last settings reply
    // The serial number was read from the valve since the last Connect: until
    // then nobody knows whose samples are arriving.
    bool serialNumberRead = false;
};

// What one poll tick sends.
struct PollRequest {
    bool wakeUpByte = false;  // a lone SUB goes first
    std::string request;      // the request line; empty when the address cannot be sent
    bool watchdogExpired = false;
};

// What handling one reply line did.
struct ReplyOutcome {
    enum class Stored { Nothing, Live, Settings };
    Stored stored = Stored::Nothing;
    // The line was a reply to keep: it is logged, refreshes the watchdog and
    // the status bar's time.
    bool handled = false;
    // The settings phase ended with this reply: store the working copy now.
    bool settingsPhaseEnded = false;
    // New texts for status-bar parts 0 and 1 (after a settings reply).
    std::string serialNumberText;
    std::string softwareVersionText;
};

// The monitoring cycle of the main window: wake-up, settings and live phases
// driven by poll ticks and reply lines. Pure logic: the window writes what a
// tick returns, feeds each collected reply line in, and carries out the
// outcome (log, working copy, status bar, repaint, re-arm).
//
// A reply's words go only into the block it answers, told by its validated
// byte count: a live block (20 registers) into the live registers, a settings
// block of the expected size into the settings image while a settings read
// is pending. Corrupt, foreign and misrouted lines are dropped and counted;
// they do not advance the phases, are not logged and do not feed the
// watchdog.
class MonitorCycle {
  public:
    // The cycle is the one writer of its state; others read it and ask for
    // changes through the operations below.
    const MonitorState& state() const { return state_; }

    PollRequest tick(std::int64_t nowMs);
    ReplyOutcome handleReply(const modbus::ReplyText& line, std::int64_t nowMs);

    // Starts a new settings phase (Connect, a change of port or device): the
    // serial number, word count and scales are read from the valve again.
    void requestSettings() {
        state_.settingsReadPending = true;
        state_.serialNumberRead = false;
    }
    void setDeviceAddress(int address) { state_.deviceAddress = address; }
    // The cycle as it is once wake-up and the settings read are over, for
    // benchmarks that feed it live replies only.
    void assumeSettingsRead(int serialNumber) {
        state_.wakeUpPhase = false;
        state_.settingsReadPending = false;
        state_.serialNumber = serialNumber;
        state_.serialNumberRead = true;
    }
    void setPortReady(bool ready) { state_.portReady = ready; }
    // A settings word the valve confirmed (a tool's write, a read-back).
    void storeConfirmedWord(int word, std::int32_t value);
    // Playback shows a recorded sample on the gauges.
    void showRecordedSample(const datalog::LiveRegisters& registers) {
        state_.liveRegisters = registers;
    }
    // Settings from the working copy, after a tool ends.
    void replaceSettingsImage(const settings::SettingsImage& image);
    // Connect restarts the watchdog: the silence before it does not count.
    void restartWatchdog(std::int64_t nowMs) { state_.lastResponseClock = nowMs; }

    const modbus::RejectionCounters& rejections() const { return rejections_; }
    std::uint64_t misroutedReplies() const { return misrouted_; }
    // For a tooltip: "bad checksum 2, misrouted 1", or "none".
    std::string rejectionSummary() const;

  private:
    void storeLive(const modbus::ReadReply& reply, ReplyOutcome& outcome);
    void storeSettings(const modbus::ReadReply& reply, ReplyOutcome& outcome);
    void recomputeSettingsWordCount();
    void copyAccelInputs();

    MonitorState state_;
    modbus::RejectionCounters rejections_;
    std::uint64_t misrouted_ = 0;
};

// " %u/%u/%u  %u:%u:%u": month, day, year, hour, minute, second.
std::string statusTimeText(int year, int month, int day, int hour, int minute, int second);

}  // namespace app
