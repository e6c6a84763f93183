#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <vector>

#include "platform/messages.h"

namespace testsupport {

// A window that keeps every message posted to it.
class MessageRecorder : public platform::MessageReceiver {
  public:
    MessageRecorder() : endpoint_(*this) {}

    void receiveMessage(const platform::Message& message) override { messages.push_back(message); }
    platform::WindowHandle handle() const { return endpoint_.handle(); }

    std::size_t count(unsigned id) const {
        std::size_t n = 0;
        for (const auto& m : messages) {
            n += m.id == id ? 1 : 0;
        }
        return n;
    }

    std::vector<platform::Message> messages;

  private:
    platform::WindowEndpoint endpoint_;
};

// Runs the event loop until `done` holds or `timeoutMs` passes (real I/O is
// involved, so this waits for it rather than for a fixed time).
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Everything posted before this call has been delivered when it returns:
// posted messages are delivered in order, so a marker posted now arrives
// after all of them.
inline void drainPostedMessages(MessageRecorder& window) {
    constexpr unsigned kMarker = platform::kFirstAppMessage + 0x7F;
    const std::size_t before = window.count(kMarker);
    platform::postMessage(window.handle(), kMarker, 0, 0);
    pumpUntil([&] { return window.count(kMarker) > before; });
}

}  // namespace testsupport
