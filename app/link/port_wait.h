#pragma once

#include <QTimer>
#include <functional>
#include <string>

#include "app/link/clock.h"
#include "serial/port_watcher.h"

namespace app {

// Waits for a missing or unplugged port to come back and then says so once.
// A timer looks once a second; the check itself is the watcher's, which also
// keeps to once a second by the injected clock, so tests move the clock and
// call check() instead of waiting.
class PortWait {
  public:
    PortWait(const Clock& clock, std::string linkFolder, std::function<void()> returned);

    void start(const std::string& portName, serial::PortWatcher::Wait wait);
    void stop();
    bool waiting() const { return watcher_.watching(); }
    const std::string& portName() const { return watcher_.portName(); }

    // Looks for the device when a look is due; calls `returned` when it is
    // back (the wait then ends).
    void check();

  private:
    const Clock& clock_;
    serial::PortWatcher watcher_;
    std::function<void()> returned_;
    QTimer timer_;
};

}  // namespace app
