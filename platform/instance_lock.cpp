#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/folders.h"
#include "platform/regular_file.h"

namespace platform {

InstanceLock::InstanceLock(std::string path) : path_(std::move(path)) {}

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::Result InstanceLock::acquire() {
    if (held()) {
        return Result::Acquired;
    }
    // A regular file only, never through a link and never waiting: a lock
    // file replaced by a folder, a FIFO or a link fails here instead of
    // hanging the start or creating the link's target.
    FileError why;
    const int fd = openForUpdate(path_, why);
    if (fd < 0) {
        error_ = why.number;
        problem_ = why.text(path_);
        return Result::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno;
        ::close(fd);
        problem_ = path_ + ": " + std::strerror(error_);
        return error_ == EWOULDBLOCK ? Result::HeldElsewhere : Result::Failed;
    }
    error_ = 0;
    problem_.clear();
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
