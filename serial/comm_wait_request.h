#pragma once

#include <cstdint>

#include "platform/messages.h"

namespace serial {

// Event mask bit: the event character was received.
inline constexpr std::uint32_t EV_RXFLAG = 0x0002;

// What arms the comm thread: whom to notify and which character to wait for.
struct CommWaitRequest {
    // Notify a window (the kind every caller uses) or a thread's message
    // receiver; both are message targets here.
    static constexpr std::uint32_t kNotifyThread = platform::WM_USER;
    static constexpr std::uint32_t kNotifyWindow = platform::WM_USER + 1;

    std::uint32_t kind = kNotifyWindow;
    platform::WindowHandle target = platform::kNoWindow;
    std::uint32_t eventMask = 0;
    char eventChar = 0;

    // First step: notify this window, no events yet.
    static CommWaitRequest notifyWindow(platform::WindowHandle window) {
        return CommWaitRequest{kNotifyWindow, window, 0, 0};
    }

    // Second step: wait for `character` (10, line feed, or 58, ':').
    CommWaitRequest& onEventChar(char character) {
        eventMask |= EV_RXFLAG;
        eventChar = character;
        return *this;
    }
};

}  // namespace serial
