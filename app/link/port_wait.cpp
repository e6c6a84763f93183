/*
 * Runs a port watcher on a repeating timer and calls the `returned` callback once when the device
 * is back. Only start() arms the watch, so check() does nothing until then.
 */
#include "app/link/port_wait.h"

namespace app {

PortWait::PortWait(const Clock& clock, std::string linkFolder, std::function<void()> returned)
    : clock_(clock), watcher_(std::move(linkFolder)), returned_(std::move(returned)) {
    timer_.setInterval(static_cast<int>(serial::PortWatcher::kCheckIntervalMs));
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
}

void PortWait::start(const std::string& portName, serial::PortWatcher::Wait wait) {
    watcher_.watch(portName, clock_.processMs(), wait);
    timer_.start();
}

void PortWait::stop() {
    watcher_.stop();
    timer_.stop();
}

void PortWait::check() {
    // A wait that has already ended also stops the timer, so a late tick does nothing.
    if (!watcher_.watching()) {
        timer_.stop();
        return;
    }
    if (watcher_.deviceReturned(clock_.processMs())) {
        timer_.stop();
        returned_();
    }
}

}  // namespace app
