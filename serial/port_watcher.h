#pragma once

#include <cstdint>
#include <string>

namespace serial {

// True when `devicePath` (symbolic links followed) is a character device,
// the only kind of file a serial line can be.
bool serialDevicePresent(const std::string& devicePath);

// Waits for a missing or unplugged port to come back. The owner calls
// deviceReturned() from whatever timer it has; the watcher looks at the
// device at most once per check interval however often it is called, so
// waiting costs a stat call a second and no busy loop. Times are
// milliseconds of a monotonic clock the owner passes in, so tests move time
// by hand. No threads, no Qt.
class PortWatcher {
  public:
    static constexpr std::int64_t kCheckIntervalMs = 1000;

    enum class Wait {
        // Any serial device at the port's path counts (the port was missing
        // at start, or an open failed).
        ForPresence,
        // The line hung up: the device node there now is the one that hung
        // up and does not count; a different node does (an adapter plugged
        // in again gets a new one), and so does any node once the path has
        // been seen empty.
        ForReplacement,
    };

    // `linkFolder` is where COMn links live (see resolvePortPath).
    explicit PortWatcher(std::string linkFolder);

    // Starts (or restarts) waiting for the port named `portName`. The first
    // check is due at once.
    void watch(const std::string& portName, std::int64_t nowMs, Wait wait = Wait::ForPresence);
    void stop();

    bool watching() const { return watching_; }
    const std::string& portName() const { return portName_; }
    // When the current wait began (for "waiting since" texts).
    std::int64_t watchingSinceMs() const { return sinceMs_; }

    // True once, when a due check finds the device back; that ends the
    // watch. False while nothing is due, the device is still missing, or
    // nothing is watched.
    bool deviceReturned(std::int64_t nowMs);

    // Milliseconds until the next check is due (0: due now), for owners that
    // arm a single-shot timer; -1 when nothing is watched.
    std::int64_t msUntilNextCheck(std::int64_t nowMs) const;
    // Checks made since watch(): at most one per interval.
    int checks() const { return checks_; }

  private:
    struct NodeId {
        std::uint64_t device = 0;  // the file system's device
        std::uint64_t inode = 0;
        std::uint64_t rdev = 0;  // the character device it stands for
        bool operator==(const NodeId&) const = default;
    };
    // The serial device node at the port's path now, if any.
    bool currentNode(NodeId& node) const;

    std::string linkFolder_;
    std::string portName_;
    bool watching_ = false;
    std::int64_t sinceMs_ = 0;
    std::int64_t nextCheckMs_ = 0;
    int checks_ = 0;
    bool ignoreNode_ = false;  // the node of the hang-up is still there
    NodeId ignoredNode_;
};

}  // namespace serial
