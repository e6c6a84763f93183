/*
 * Opens a pseudo-terminal, makes its master raw and non-blocking, keeps the slave open and
 * publishes the slave's device name as a symbolic link. The constructor closes what it opened when
 * linking fails and rethrows. hangUp, also run by the destructor, removes the link only while it
 * still points at this device and closes both descriptors, setting them to -1 so a second call
 * closes nothing again.
 */
#include "sim/pty_link.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/folders.h"

namespace sim {

namespace {

std::runtime_error systemError(const std::string& what) {
    // Formats errno at once, before other calls can change it.
    return std::runtime_error(what + ": " + std::strerror(errno));
}

std::string folderOf(const std::string& path) {
    // "a/b" gives "a", "/x" gives "/", "x" gives ".".
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string linkTarget(const std::string& path) {
    char target[4096];
    // readlink does not end the text with a NUL, so the returned length is used; on failure the
    // result is empty.
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

// Replaces whatever link is at `linkPath` in one step, so the program never
// finds the name missing or pointing at a dead line.
void linkDevice(const std::string& device, const std::string& linkPath) {
    if (!platform::makeFolders(folderOf(linkPath))) {
        throw systemError("cannot make the folder of " + linkPath);
    }
    struct stat st {};
    // A missing name or an existing link goes ahead; anything else is left in place.
    if (::lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        throw std::runtime_error(linkPath + " exists and is not a link; not replacing it");
    }
    // The link is made under a per-process name and renamed over the old one, so two simulators do
    // not share a temporary name.
    const std::string temporary = linkPath + ".new." + std::to_string(::getpid());
    ::unlink(temporary.c_str());
    if (::symlink(device.c_str(), temporary.c_str()) != 0) {
        throw systemError("cannot link " + linkPath);
    }
    if (::rename(temporary.c_str(), linkPath.c_str()) != 0) {
        const auto error = systemError("cannot link " + linkPath);
        ::unlink(temporary.c_str());
        throw error;
    }
}

}  // namespace

PtyLink::PtyLink(const std::string& linkPath) : linkPath_(linkPath) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) {
        throw systemError("cannot open a pseudo-terminal");
    }
    const char* name = nullptr;
    // The slave can only be opened after grantpt and unlockpt succeed.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        (name = ::ptsname(master_)) == nullptr) {
        const auto error = systemError("cannot set up the pseudo-terminal");
        ::close(master_);
        throw error;
    }
    devicePath_ = name;
    // Raw line: no echo, no CR/LF translation, bytes pass as on the wire.
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    // If this open fails, slaveKeeper_ stays negative and unreadByProgram reports 0.
    slaveKeeper_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    try {
        linkDevice(devicePath_, linkPath_);
    } catch (...) {
        if (slaveKeeper_ >= 0) {
            ::close(slaveKeeper_);
        }
        ::close(master_);
        throw;
    }
}

PtyLink::~PtyLink() {
    hangUp();
}

int PtyLink::unreadByProgram() const {
    int waiting = 0;
    // FIONREAD on the slave counts bytes written by the master and not yet read on that side.
    if (slaveKeeper_ < 0 || ::ioctl(slaveKeeper_, FIONREAD, &waiting) != 0) {
        return 0;
    }
    return waiting;
}

void PtyLink::removeLinkIfOurs() {
    // Another simulator may have taken the name since; leave its link alone.
    if (!linkPath_.empty() && linkTarget(linkPath_) == devicePath_) {
        ::unlink(linkPath_.c_str());
    }
}

void PtyLink::hangUp() {
    removeLinkIfOurs();
    if (slaveKeeper_ >= 0) {
        ::close(slaveKeeper_);
        slaveKeeper_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace sim
