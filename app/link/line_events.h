#pragma once

#include <cerrno>

#include "platform/messages.h"

namespace app {

// The main window's own message: the watchdog found no reply for too long.
inline constexpr unsigned kWatchdogExpiredMessage = platform::kFirstAppMessage;

// The comm thread tells of a hang-up (the adapter was unplugged) with a
// kLineEventMessage that carries no event mask and the error in detail.
inline bool isHangUpNotice(const platform::Message& message) {
    return message.id == platform::kLineEventMessage && message.code == 0 && message.detail != 0;
}

}  // namespace app
