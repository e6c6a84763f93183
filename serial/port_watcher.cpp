/*
 * Detects a serial device reappearing at a port's path by polling with stat, paced by times the
 * caller supplies. watch() records the port and the due time, and deviceReturned() checks only
 * when a check is due and ends the watch on success. currentNode() resolves the name afresh each
 * time and identifies the node by device, inode and rdev, so a ForReplacement wait can skip the
 * node that hung up.
 */
#include "serial/port_watcher.h"

#include <sys/stat.h>

#include <utility>

#include "serial/port_names.h"

namespace serial {

bool serialDevicePresent(const std::string& devicePath) {
    struct stat st {};
    return ::stat(devicePath.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

PortWatcher::PortWatcher(std::string linkFolder) : linkFolder_(std::move(linkFolder)) {}

void PortWatcher::watch(const std::string& portName, std::int64_t nowMs, Wait wait) {
    portName_ = portName;
    watching_ = true;
    sinceMs_ = nowMs;
    nextCheckMs_ = nowMs;
    checks_ = 0;
    // If no node exists when the watch starts, nothing is ignored and the first node found counts.
    ignoreNode_ = wait == Wait::ForReplacement && currentNode(ignoredNode_);
}

void PortWatcher::stop() {
    watching_ = false;
}

bool PortWatcher::currentNode(NodeId& node) const {
    // The path is resolved each time: a COMn link may appear or change.
    const std::string path = resolvePortPath(portName_, linkFolder_);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
    node = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_rdev)};
    return true;
}

bool PortWatcher::deviceReturned(std::int64_t nowMs) {
    if (!watching_ || nowMs < nextCheckMs_) {
        return false;
    }
    ++checks_;
    // The next check is timed from this call, not from the due time, so a late call never triggers
    // catch-up checks.
    nextCheckMs_ = nowMs + kCheckIntervalMs;
    NodeId node;
    if (!currentNode(node)) {
        ignoreNode_ = false;  // gone: whatever appears next is new
        return false;
    }
    if (ignoreNode_ && node == ignoredNode_) {
        return false;
    }
    watching_ = false;
    return true;
}

std::int64_t PortWatcher::msUntilNextCheck(std::int64_t nowMs) const {
    if (!watching_) {
        return -1;
    }
    return nextCheckMs_ > nowMs ? nextCheckMs_ - nowMs : 0;
}

}  // namespace serial
