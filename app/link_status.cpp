/*
 * Turns the link's phase into the status bar's not-live wording. set records the phase and an
 * optional detail, taking the time only on a phase change or when none is stored; text uses the
 * detail in place of the phase's reason, adds advice when the detail lacks it, and adds the stored
 * time. Free helpers format clock readings and choose what the notice field shows.
 */
#include "app/link_status.h"

#include <cstdio>

namespace app {

namespace {

// The return after the switch covers values outside the enum.
const char* reasonOf(LinkPhase phase) {
    switch (phase) {
        case LinkPhase::Live:
            return "";
        case LinkPhase::WakingUp:
            return "waiting for the controller's first reply";
        case LinkPhase::ReadingSettings:
            return "Reading the settings of KFR22...";
        case LinkPhase::Closed:
            return "no port is open; choose Connect to go live";
        case LinkPhase::WaitingForPort:
            return "waiting for the port to come back";
        case LinkPhase::TimedOut:
            return "the controller stopped answering; choose Connect";
        case LinkPhase::PlayingBack:
            return "showing a recording; choose Connect to go live";
    }
    return "";
}

// What to do about it, where the reason does not say.
const char* adviceFor(LinkPhase phase) {
    switch (phase) {
        case LinkPhase::Closed:
        case LinkPhase::TimedOut:
        case LinkPhase::PlayingBack:
            return "; choose Connect to go live";
        default:
            return "";
    }
}

}  // namespace

void LinkStatus::set(LinkPhase phase, const datalog::ClockReading& now, const std::string& detail) {
    // The time is also taken when none is stored yet, so the first call stamps even when the phase
    // equals the initial Closed.
    if (phase != phase_ || !since_) {
        since_ = now;
    }
    phase_ = phase;
    detail_ = detail;
}

std::string LinkStatus::text() const {
    if (live()) {
        return {};
    }
    std::string reason = reasonOf(phase_);
    // A TimedOut phase with detail "port lost" gives "port lost; choose Connect to go live"; a
    // detail already naming Connect gets no advice.
    if (!detail_.empty()) {
        reason = detail_;
        if (reason.find("Connect") == std::string::npos) {
            reason += adviceFor(phase_);
        }
    }
    if (!since_) {
        return "Not live: " + reason;
    }
    char since[48];
    // Time fields are zero-padded to two digits, so 14:05:07 rather than 14:5:7.
    std::snprintf(since, sizeof since, "%d/%d/%d %02d:%02d:%02d", since_->month, since_->day,
                  since_->year, since_->hour, since_->minute, since_->second);
    return std::string("Not live since ") + since + ": " + reason;
}

std::string timeOfDay(const datalog::ClockReading& reading) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", reading.hour, reading.minute,
                  reading.second);
    return text;
}

std::string noticeText(const LinkStatus& link, const std::string& logText,
                       const std::string& notice) {
    // A not-live status wins over logging text, and logging text wins over the notice.
    if (!link.live()) {
        return link.text();
    }
    return logText.empty() ? notice : logText;
}

std::string statusTimeText(const datalog::ClockReading& r) {
    char text[64];
    // Unlike LinkStatus::text, no field is padded: five minutes prints as 5, not 05.
    std::snprintf(text, sizeof text, " %u/%u/%u  %u:%u:%u", static_cast<unsigned>(r.month),
                  static_cast<unsigned>(r.day), static_cast<unsigned>(r.year),
                  static_cast<unsigned>(r.hour), static_cast<unsigned>(r.minute),
                  static_cast<unsigned>(r.second));
    return text;
}

}  // namespace app
