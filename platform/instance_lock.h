#pragma once

#include <string>

namespace platform {

// One program per data folder. Two Flowdecks on one folder would share the
// working copy of the settings and the log files, and the first to close
// would delete the other's working copy. The lock is an flock on a file in
// the data folder: the system drops it when the process ends, however it
// ends, so a crash never leaves a stale lock behind. The file itself stays.
//
// flock locks belong to an open file description, so two InstanceLock
// objects on one path conflict even within one process.
class InstanceLock {
  public:
    enum class Result {
        Acquired,       // this object holds the lock
        HeldElsewhere,  // another instance holds it
        Failed,         // the lock file could not be opened (see problem())
    };

    explicit InstanceLock(std::string path);
    ~InstanceLock();  // releases the lock when held
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Tries once, without waiting. Creates the lock file when missing, and
    // nothing else: a refused second instance changes no file. Only a
    // regular file serves: a folder, FIFO, device or symbolic link at the
    // name fails (the program must then refuse to start, or two instances
    // could share the folder).
    Result acquire();
    void release();

    bool held() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // errno of the failed open or lock (0 when none failed, or when the
    // name holds something other than a regular file).
    int error() const { return error_; }
    // Why the lock failed, with the path: "... is a folder, not a regular
    // file"; empty when it did not.
    const std::string& problem() const { return problem_; }

  private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
    std::string problem_;
};

// The lock file of the data folder: dataFolder() + "flowdeck.lock".
std::string instanceLockPath();

}  // namespace platform
