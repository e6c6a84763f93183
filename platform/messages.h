#pragma once

#include <cstdint>

namespace platform {

// Messages posted to the program's windows: a small numeric id with a code
// and a detail, posted to a window by its handle from any thread and
// delivered later, in posting order, on the GUI thread. The comm thread
// tells the line's owner of a line event this way, and menu commands can be
// queued the same way.

using WindowHandle = std::uint32_t;
inline constexpr WindowHandle kNoWindow = 0;

inline constexpr unsigned kNoMessage = 0x0000;
inline constexpr unsigned kLineEventMessage = 0x0044;  // code: events, detail: error
inline constexpr unsigned kCommandMessage = 0x0111;    // code: the command id
// Ids from here on are free for a window's own messages.
inline constexpr unsigned kFirstPrivateMessage = 0x0400;
inline constexpr unsigned kFirstAppMessage = 0x8000;

struct Message {
    WindowHandle target = kNoWindow;
    unsigned id = kNoMessage;
    std::uintptr_t code = 0;
    std::intptr_t detail = 0;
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
bool postMessage(WindowHandle target, unsigned id, std::uintptr_t code, std::intptr_t detail);

}  // namespace platform
