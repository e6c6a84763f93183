#pragma once

#include <string>

#include "datalog/log_clock.h"

namespace app {

// Whether the values on screen are live, and if not, why and since when, so
// frozen gauges never pass for live values.
class LinkStatus {
  public:
    enum class State {
        Live,            // replies are arriving
        Connecting,      // Connect ran; no reply yet
        NoPort,          // the port could not be opened
        WaitingForPort,  // the port is missing or unplugged; it is watched for
        HungUp,          // the line hung up
        TimedOut,        // no reply for too long; polling stopped
        Disconnected,    // the user chose Disconnect
        PlayingBack,     // the display shows a recording
        ToolHoldsLine,   // a tool talks to the controller
    };

    // Changes the state; the time is kept only when the state changes, so
    // "since" is when values stopped being live.
    void set(State state, const datalog::ClockReading& now, const std::string& detail = {});
    State state() const { return state_; }
    bool live() const { return state_ == State::Live; }

    // "Not live since 7/30/2009 14:05:07: waiting for the port to come
    // back"; empty when
    // live.
    std::string text() const;

  private:
    State state_ = State::Connecting;
    datalog::ClockReading since_{};
    std::string detail_;
};

// "14:05:07"
std::string timeOfDay(const datalog::ClockReading& reading);

// What the status bar's notice field (index 2) shows: the link's state when values are not live,
// else a logging problem, else the program's notice.
std::string noticeText(const LinkStatus& link, const std::string& logText,
                       const std::string& notice);

}  // namespace app
