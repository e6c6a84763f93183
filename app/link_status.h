#pragma once

#include <optional>
#include <string>

#include "app/link/link_cycle.h"
#include "datalog/log_clock.h"

namespace app {

// Whether the values on screen are live, and if not, why and since when, so
// frozen gauges never pass for live values.
class LinkStatus {
  public:
    // Changes the phase; the time is kept only when the phase changes, so
    // "since" is when values stopped being live.
    void set(LinkPhase phase, const datalog::ClockReading& now, const std::string& detail = {});
    LinkPhase phase() const { return phase_; }
    bool live() const { return phase_ == LinkPhase::Live; }

    // "Not live since 7/30/2009 14:05:07: waiting for the port to come
    // back"; empty when live. Without a time when none is known yet.
    std::string text() const;

  private:
    LinkPhase phase_ = LinkPhase::Closed;
    std::optional<datalog::ClockReading> since_;
    std::string detail_;
};

// "14:05:07"
std::string timeOfDay(const datalog::ClockReading& reading);

// What the status bar's notice field (index 2) shows: the link's state when
// values are not live, else a logging problem, else the program's notice.
std::string noticeText(const LinkStatus& link, const std::string& logText,
                       const std::string& notice);

// " %u/%u/%u  %u:%u:%u": month, day, year, hour, minute, second.
std::string statusTimeText(const datalog::ClockReading& reading);

}  // namespace app
