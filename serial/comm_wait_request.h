#pragma once

#include <cstdint>

#include "platform/messages.h"

namespace serial {

// Event mask bit: the armed character came in, so a reply is ready to read.
inline constexpr std::uint32_t kReplyReadyEvent = 0x0002;

// What arms the comm thread: the window to tell and the character to wait
// for.
struct CommWaitRequest {
    platform::WindowHandle target = platform::kNoWindow;
    std::uint32_t eventMask = 0;
    char eventChar = 0;

    // First step: tell this window, no events yet.
    static CommWaitRequest notifyWindow(platform::WindowHandle window) {
        return CommWaitRequest{window, 0, 0};
    }

    // Second step: wait for `character` (10, line feed, or 58, ':').
    CommWaitRequest& onEventChar(char character) {
        eventMask |= kReplyReadyEvent;
        eventChar = character;
        return *this;
    }
};

}  // namespace serial
