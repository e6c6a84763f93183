#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folders.h"

namespace platform {

InstanceLock::InstanceLock(std::string path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::Result InstanceLock::acquire() {
    if (held()) {
        return Result::Acquired;
    }
    // Non-blocking and not followed into a FIFO: a lock file replaced by
    // something odd fails here instead of hanging the start.
    const int fd =
        ::open(path_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        error_ = errno;
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno;
        ::close(fd);
        return error_ == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    error_ = 0;
    fd_ = fd;
    return Result::Acquired;
}

void InstanceLock::release() {
    if (fd_ >= 0) {
        ::close(fd_);  // closing the only descriptor drops the lock
        fd_ = -1;
    }
}

std::string instanceLockPath() {
    return dataFolder() + "flowdeck.lock";
}

}  // namespace platform
