#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datalog/live_values.h"
#include "modbus/transaction.h"
#include "settings/settings_image.h"

namespace app {

inline constexpr int kWatchdogMs = 20000;

// Where the link to the controller stands. Exactly one at a time.
enum class LinkPhase {
    Closed,           // no port open: not yet opened, refused, or Disconnect
    WaitingForPort,   // the port is missing or unplugged; it is looked for once a second
    WakingUp,         // the port is open; live reads learn the software version
    ReadingSettings,  // the settings block is read, its size from that version
    Live,             // live values arrive and are logged; tools may work
    TimedOut,         // the controller stopped answering, or refused its settings; polling stopped
    PlayingBack,      // the port is closed and the display shows a recording
};

const char* phaseName(LinkPhase phase);

// The monitoring cycle's view of the controller.
struct MonitorState {
    int deviceAddress = 1;
    // How many settings words the valve has, from the version in the live
    // reply that began the settings phase.
    int settingsWordCount = 76;
    datalog::LiveRegisters liveRegisters;
    // The serial number was read from the valve in this connection: until
    // then nobody knows whose samples are arriving.
    bool serialNumberRead = false;
    int serialNumber = 0;
    std::int64_t lastResponseMs = 0;  // the watchdog counts from here

    int softwareVersion() const { return liveRegisters[settings::live::kSoftwareVersion]; }
};

// One request of the monitoring cycle: a lone SUB byte first when the
// controller may be asleep, then a read of the live or the settings block.
struct Poll {
    enum class Block { Live, Settings };
    Block block = Block::Live;
    bool wakeUpByte = false;
    modbus::Transaction transaction;
};

// What an event asks of whoever drives the cycle.
struct CycleStep {
    bool sample = false;        // new live registers: show them and log a sample
    bool settingsRead = false;  // the settings phase ended: settings() is this valve's block
    bool phaseChanged = false;
    std::string notice;  // why values are not live, or what is happening; empty when live
};

// The monitoring cycle as pure logic: the phases of the link, what each
// poll asks for and what each answer does. The driver (LiveLink) opens and
// closes the port, sends the polls through the line's queue and feeds their
// outcomes back; tests feed events and outcomes in directly.
//
// Every settings phase begins with a live read: the number of settings
// words comes from the software version in that reply, never from an
// earlier valve. A settings read that is refused, or answered with a block
// of another size, starts the phase again with a new live read; after
// kSettingsAttempts such starts the cycle stops and says why.
class LinkCycle {
  public:
    static constexpr int kSettingsAttempts = 3;
    static constexpr int kReadTimeoutMs = modbus::kDefaultReplyTimeoutMs;

    LinkPhase phase() const { return phase_; }
    const MonitorState& state() const { return state_; }
    // The settings block as last read (all of it only once settingsRead).
    const settings::SettingsImage& settings() const { return settings_; }
    bool settingsKnown() const { return settingsKnown_; }

    void setDeviceAddress(int address) { state_.deviceAddress = address; }

    // The port opened. The first start wakes the controller with four live
    // replies, later ones (Connect, a reconnect) with one.
    CycleStep portOpened(std::int64_t nowMs, bool firstStart);
    // The port could not be opened: a missing device is waited for.
    CycleStep portNotOpened(bool missing, const std::string& why);
    // The line hung up (an adapter pulled out); it is waited for.
    CycleStep hungUp(const std::string& portName);
    CycleStep disconnected();
    CycleStep playingBack();

    // The request the next poll sends; nothing outside the polling phases.
    std::optional<Poll> nextPoll() const;
    // A poll's outcome.
    CycleStep answered(Poll::Block block, const modbus::TransactionOutcome& outcome,
                       std::int64_t nowMs);
    // Another exchange with the controller succeeded (a tool's): it is
    // alive, whatever the polls say.
    void heardFrom(std::int64_t nowMs) { state_.lastResponseMs = nowMs; }
    // True once, when the watchdog expires: polling then stops.
    CycleStep checkWatchdog(std::int64_t nowMs);
    // A recorded sample shown during playback.
    void showRecordedSample(const datalog::LiveRegisters& registers) {
        state_.liveRegisters = registers;
    }
    // The cycle as it is once wake-up and the settings read are over, for
    // benchmarks that feed it live replies only.
    void assumeSettingsRead(int serialNumber);
    // A settings word the valve confirmed.
    void storeConfirmedWord(int word, std::int32_t value);

  private:
    CycleStep enter(LinkPhase phase, std::string notice = {});
    CycleStep liveAnswer(const modbus::TransactionOutcome& outcome);
    CycleStep settingsAnswer(const modbus::TransactionOutcome& outcome);
    CycleStep settingsRefused(const std::string& why);

    LinkPhase phase_ = LinkPhase::Closed;
    MonitorState state_;
    settings::SettingsImage settings_{};
    bool settingsKnown_ = false;
    bool firstSettingsPhase_ = true;
    int wakeUpRepliesNeeded_ = 0;
    int wakeUpReplies_ = 0;
    int settingsReplies_ = 0;
    int settingsAttempts_ = 0;
};

}  // namespace app
