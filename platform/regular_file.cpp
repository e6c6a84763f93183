#include "platform/regular_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

RegularFileError errorFor(int error) {
    return (error == ENOENT || error == ENOTDIR) ? RegularFileError::Missing
                                                 : RegularFileError::Unreadable;
}

// What lstat finds at `path` when it is there and not a regular file.
const char* kindAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? nonRegularKind(st.st_mode) : nullptr;
}

FileError systemError(int number) {
    FileError error;
    error.number = number != 0 ? number : EIO;
    return error;
}

FileError notRegular(const char* kind) {
    FileError error;
    error.kind = kind;
    return error;
}

// Opens a name Flowdeck chose with `flags` (O_CREAT with kFileMode when
// given): nothing but a regular file, never through a link, never waiting.
int openChosenName(const std::string& path, int flags, FileError& error) {
    error = {};
    if (const char* kind = kindAt(path)) {
        // Refused before the open: opening a device can have effects of its
        // own (a tape rewinds, a terminal hangs up).
        error = notRegular(kind);
        return -1;
    }
    const int fd =
        ::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kFileMode);
    if (fd < 0) {
        const int number = errno;
        // ELOOP (a link), ENXIO (a FIFO without a reader), EISDIR (a folder):
        // something was put there after the check.
        const char* kind = kindAt(path);
        error = kind != nullptr ? notRegular(kind) : systemError(number);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = systemError(errno);
        ::close(fd);
        return -1;
    }
    if (const char* kind = nonRegularKind(st.st_mode)) {
        error = notRegular(kind);
        ::close(fd);
        return -1;
    }
    // A regular file never blocks; plain mode suits stdio and streams.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}

bool writeAll(int fd, std::string_view bytes, int& error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that takes nothing without an error is a full disk.
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string FileError::text(const std::string& path) const {
    if (kind != nullptr) {
        return path + " is " + kind + ", not a regular file";
    }
    return path + ": " + std::strerror(number != 0 ? number : EIO);
}

const char* nonRegularKind(mode_t mode) {
    if (S_ISREG(mode)) {
        return nullptr;
    }
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISLNK(mode)) {
        return "a symbolic link";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a file";
}

int openRegularFileForReading(const std::string& path, RegularFileError& error, Links links) {
    if (links == Links::Refuse) {
        FileError why;
        const int fd = openChosenName(path, O_RDONLY, why);
        error = fd >= 0    ? RegularFileError::None
                : why.kind ? RegularFileError::NotRegular
                           : errorFor(why.number);
        return fd;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == EISDIR ? RegularFileError::NotRegular : errorFor(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = errorFor(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error = RegularFileError::NotRegular;
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    error = RegularFileError::None;
    return fd;
}

RegularFileError checkRegularFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return errorFor(errno);
    }
    return S_ISREG(st.st_mode) ? RegularFileError::None : RegularFileError::NotRegular;
}

int openForAppending(const std::string& path, FileError& error) {
    return openChosenName(path, O_RDWR | O_APPEND | O_CREAT, error);
}

int openForUpdate(const std::string& path, FileError& error) {
    return openChosenName(path, O_RDWR | O_CREAT, error);
}

ReplacementFile::~ReplacementFile() {
    discard();
}

bool ReplacementFile::open(const std::string& path, FileError& error) {
    discard();
    error = {};
    if (const char* kind = kindAt(path)) {
        error = notRegular(kind);
        return false;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A hidden name of its own in the same folder, so the rename stays on one
    // file system; mkstemp never opens anything that is already there.
    std::string pattern = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error = systemError(errno);
        return false;
    }
    // mkstemp makes 0600; the file gets the mode of every file of ours.
    ::fchmod(fd, kFileMode);
    path_ = path;
    temporary_ = pattern;
    fd_ = fd;
    writeError_ = 0;
    return true;
}

bool ReplacementFile::write(std::string_view bytes) {
    if (fd_ < 0) {
        return false;
    }
    if (writeError_ != 0) {
        return false;
    }
    return writeAll(fd_, bytes, writeError_);
}

bool ReplacementFile::commit(FileError& error) {
    error = {};
    if (fd_ < 0) {
        error = systemError(EBADF);
        return false;
    }
    if (writeError_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL) {
        writeError_ = errno;
    }
    if (::close(fd_) != 0 && writeError_ == 0) {
        writeError_ = errno;
    }
    fd_ = -1;
    if (writeError_ != 0) {
        error = systemError(writeError_);
        discard();
        return false;
    }
    // Checked again just before the rename: what was put at the name while
    // the file was being written is still not replaced.
    if (const char* kind = kindAt(path_)) {
        error = notRegular(kind);
        discard();
        return false;
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        error = systemError(errno);
        discard();
        return false;
    }
    temporary_.clear();
    return true;
}

void ReplacementFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool replaceFile(const std::string& path, std::string_view contents, FileError& error) {
    ReplacementFile file;
    if (!file.open(path, error)) {
        return false;
    }
    file.write(contents);
    return file.commit(error);
}

}  // namespace platform
