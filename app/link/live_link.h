#pragma once

#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/link/clock.h"
#include "app/link/line_queue.h"
#include "app/link/link_cycle.h"
#include "app/link/port_wait.h"
#include "app/link/signal.h"
#include "app/link/valve_image.h"
#include "app/link/valve_writer.h"
#include "datalog/log_clock.h"
#include "serial/serial_port.h"

namespace app {

// A change of the link's phase, with why values are not live (empty when
// they are).
struct PhaseChange {
    LinkPhase phase = LinkPhase::Closed;
    std::string notice;
    bool watchdogExpired = false;  // the controller stopped answering
    // Live again by itself after the port came back, at this time.
    std::optional<datalog::ClockReading> reconnectedAt;
};

// The live link to the controller: the port, the monitoring cycle with its
// watchdog, waiting for a missing port and reconnecting, the settings image
// and the one queue every exchange goes through. Monitoring and logging go
// on while tools work: a tool's reads and writes are queued between polls.
// Polling stops only for Disconnect, Play Back, a watchdog time-out and a
// lost line (which is then waited for).
//
// Listeners hear of each sample, each settings read, each phase change and
// each write the valve confirmed.
class LiveLink {
  public:
    static constexpr int kFirstPollPeriodMs = 300;
    static constexpr int kPollPeriodMs = 200;

    LiveLink(serial::SerialPort& port, const Clock& clock);
    ~LiveLink();
    LiveLink(const LiveLink&) = delete;
    LiveLink& operator=(const LiveLink&) = delete;

    const std::string& portName() const { return portName_; }
    void setPortName(const std::string& name) { portName_ = name; }
    int deviceAddress() const { return cycle_.state().deviceAddress; }
    // A new address starts a new settings phase at the next Connect; a tool
    // that moved the valve to it calls this to go on talking to it.
    void setDeviceAddress(int address) { cycle_.setDeviceAddress(address); }
    // The valve answers at a new address (Valve Settings wrote it): the link
    // talks to it there, and comm_config.dat keeps it for the next start.
    void moveToAddress(int address);

    // Opens the port at start-up: the controller is woken with four live
    // replies before its settings are read. False when it did not open
    // (openFailureText() says why; a missing device is waited for).
    bool start();
    // Closes and reopens the port and starts a new settings phase: the valve
    // on the line may be another one. False when it did not open.
    bool connect();
    void disconnect();
    // Closes the port: the display shows a recording until Connect.
    void playBack();
    // The port to use could not be settled (a bad comm_config.dat): nothing
    // is opened and the notice says why.
    void refusePort(const std::string& why);
    std::string openFailureText() const;

    LinkPhase phase() const { return cycle_.phase(); }
    const std::string& notice() const { return notice_; }
    bool polling() const { return pollTimer_.isActive(); }
    int pollPeriod() const { return pollTimer_.interval(); }
    bool waitingForPort() const { return portWait_.waiting(); }
    // The settings phase of this connection has ended: the image is the
    // valve's own.
    bool settingsReady() const { return image_.known(); }
    bool readingSettings() const {
        return phase() == LinkPhase::WakingUp || phase() == LinkPhase::ReadingSettings;
    }

    const MonitorState& state() const { return cycle_.state(); }
    ValveImage& image() { return image_; }
    const ValveImage& image() const { return image_; }
    LineQueue& queue() { return queue_; }
    serial::SerialPort& port() { return port_; }
    const Clock& clock() const { return clock_; }

    // A writer for a tool: its writes are journalled under `tool` and the
    // link keeps its image with every decided write.
    std::unique_ptr<ValveWriter> writerFor(const std::string& tool);
    // What a tool's writer reports: the image takes confirmed values, words
    // of unknown outcome and what a read-back found.
    void writeDecided(const WriteReport& report);
    // After a tool that wrote: the settings are read again, and words that
    // differ from what the valve confirmed are named (warning()).
    void checkReadBack(const std::string& tool, const std::map<int, std::int32_t>& confirmed);
    // Writes CalibData.dat from the image; false (after saying so through
    // note()) when it could not be written. The valve is not affected.
    bool saveWorkingCopy();

    // Playback shows a recorded sample through the same state.
    void showRecordedSample(const datalog::LiveRegisters& registers) {
        cycle_.showRecordedSample(registers);
    }

    // The poll timer's work, for tests that move their clock: the watchdog,
    // then the next poll when the line is free.
    void pollTick();
    // Looks for a port being waited for now (a timer does it once a second).
    void checkWaitingPort() { portWait_.check(); }
    // Benchmarks start past the wake-up and the settings read.
    void assumeSettingsRead(int serialNumber);

    Signal<datalog::ClockReading> sampled;  // new live registers in state()
    Signal<> settingsRead;                  // a settings phase ended; image() holds it
    Signal<PhaseChange> phaseChanged;
    Signal<WriteReport> writeConfirmed;  // the valve echoed a write (or the store)
    Signal<std::string> warning;         // something the technician must read now
    Signal<std::string> note;            // something for the status bar; empty: none now

  private:
    bool open(bool firstStart);
    void apply(const CycleStep& step, bool watchdog = false);
    void lineLost();
    void portCameBack();
    void closePort(const std::string& why);

    serial::SerialPort& port_;
    const Clock& clock_;
    LineQueue queue_;
    LinkCycle cycle_;
    ValveImage image_;
    PortWait portWait_;
    QTimer pollTimer_;
    std::string portName_ = "COM2";
    std::string notice_;
    bool reconnecting_ = false;
    datalog::ClockReading reconnectedAt_{};
};

}  // namespace app
