#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

RegularFileError errorFor(int error) {
    return (error == ENOENT || error == ENOTDIR) ? RegularFileError::Missing
                                                 : RegularFileError::Unreadable;
}

}  // namespace

int openRegularFileForReading(const std::string& path, RegularFileError& error) {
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
    // A regular file never blocks; plain mode suits stdio and streams.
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

}  // namespace platform
