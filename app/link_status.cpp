#include "app/link_status.h"

#include <cstdio>

namespace app {

namespace {

const char* reasonOf(LinkStatus::State state) {
    using State = LinkStatus::State;
    switch (state) {
        case State::Live:
            return "";
        case State::Connecting:
            return "waiting for the controller's first reply";
        case State::NoPort:
            return "the port could not be opened";
        case State::WaitingForPort:
            return "waiting for the port to come back";
        case State::HungUp:
            return "the line hung up";
        case State::TimedOut:
            return "the controller stopped answering; choose Connect";
        case State::Disconnected:
            return "disconnected; choose Connect to go live";
        case State::PlayingBack:
            return "showing a recording; choose Connect to go live";
        case State::ToolHoldsLine:
            return "a tool is using the line";
    }
    return "";
}

}  // namespace

void LinkStatus::set(State state, const datalog::ClockReading& now, const std::string& detail) {
    if (state != state_) {
        since_ = now;
    }
    state_ = state;
    detail_ = detail;
}

std::string LinkStatus::text() const {
    if (live()) {
        return {};
    }
    char since[48];
    std::snprintf(since, sizeof since, "%d/%d/%d %02d:%02d:%02d", since_.month, since_.day,
                  since_.year, since_.hour, since_.minute, since_.second);
    return std::string("Not live since ") + since + ": " +
           (detail_.empty() ? reasonOf(state_) : detail_);
}

std::string timeOfDay(const datalog::ClockReading& reading) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", reading.hour, reading.minute,
                  reading.second);
    return text;
}

std::string noticeText(const LinkStatus& link, const std::string& logText,
                       const std::string& notice) {
    if (!link.live()) {
        return link.text();
    }
    return logText.empty() ? notice : logText;
}

}  // namespace app
