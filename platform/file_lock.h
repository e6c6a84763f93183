#pragma once

#include <sys/file.h>

#include <cerrno>

namespace platform {

// Holds an exclusive flock on an open file for the life of the object, so
// every writer of a shared append-only file (the write journal, a valve's
// event file) appends under it and never races another.
class FileLock {
  public:
    explicit FileLock(int fd) : fd_(fd) {
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                error_ = errno;
                return;
            }
        }
    }
    ~FileLock() {
        if (error_ == 0) {
            ::flock(fd_, LOCK_UN);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // The errno of a lock that could not be taken; 0 when held.
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

}  // namespace platform
