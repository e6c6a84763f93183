#pragma once

#include <cstdint>

namespace platform {

// Window messages as the program's windows exchange them: a small numeric
// id with two parameters, posted to a window by its handle from any thread
// and delivered later, in posting order, on the GUI thread.

using WindowHandle = std::uint32_t;
inline constexpr WindowHandle kNoWindow = 0;

inline constexpr unsigned WM_NULL = 0x0000;
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_COMMAND = 0x0111;
inline constexpr unsigned WM_TIMER = 0x0113;
inline constexpr unsigned WM_COMMNOTIFY = 0x0044;
inline constexpr unsigned WM_USER = 0x0400;
inline constexpr unsigned WM_APP = 0x8000;

struct Message {
    WindowHandle target = kNoWindow;
    unsigned id = WM_NULL;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

// What a window implements to receive its posted messages.
class MessageReceiver {
  public:
    virtual ~MessageReceiver() = default;
    virtual void receiveMessage(const Message& message) = 0;
};

// Gives a receiver a window handle for as long as the endpoint lives.
// Create and destroy endpoints on the GUI thread (the thread that runs the
// Qt event loop). Messages still queued for a destroyed endpoint are dropped,
// as messages for a destroyed window are.
class WindowEndpoint {
  public:
    explicit WindowEndpoint(MessageReceiver& receiver);
    ~WindowEndpoint();
    WindowEndpoint(const WindowEndpoint&) = delete;
    WindowEndpoint& operator=(const WindowEndpoint&) = delete;

    WindowHandle handle() const { return handle_; }

  private:
    WindowHandle handle_;
};

// Thread-safe. Queues the message for delivery on the GUI thread and returns
// at once; false when no live window has that handle.
bool postMessage(WindowHandle target, unsigned id, std::uintptr_t wParam, std::intptr_t lParam);

}  // namespace platform
