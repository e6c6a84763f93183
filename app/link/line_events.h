#pragma once

#include <cerrno>

#include "platform/messages.h"

namespace app {

// The main window's own message: the watchdog found no reply for too long.
inline constexpr unsigned kWatchdogExpiredMessage = platform::WM_APP;

// The comm thread tells of a hang-up (the adapter was unplugged) with a
// WM_COMMNOTIFY that carries no event mask and the error in lParam.
inline bool isHangUpNotice(const platform::Message& message) {
    return message.id == platform::WM_COMMNOTIFY && message.wParam == 0 && message.lParam != 0;
}

}  // namespace app
