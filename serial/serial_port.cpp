#include "serial/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/folders.h"
#include "serial/comm_thread.h"
#include "serial/port_names.h"

namespace serial {

namespace {

// How long one write may wait for room in the driver's output queue before
// it counts as failed: far more than a request takes at 9600 baud.
constexpr int kWriteStallMs = 2000;

speed_t speedFor(int baudRate) {
    switch (baudRate) {
        case 1200:
            return B1200;
        case 2400:
            return B2400;
        case 4800:
            return B4800;
        case 19200:
            return B19200;
        case 38400:
            return B38400;
        case 57600:
            return B57600;
        case 115200:
            return B115200;
        default:
            return B9600;
    }
}

tcflag_t sizeFor(int dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

OpenFailure failureFor(int error) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
        case ENOTDIR:
        case ELOOP:         // links that lead nowhere
        case ENAMETOOLONG:  // no device has such a name
            return OpenFailure::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return OpenFailure::PermissionDenied;
        case EBUSY:
        case EWOULDBLOCK:
            return OpenFailure::InUse;
        default:
            return OpenFailure::Other;
    }
}

// The device number of this process's controlling terminal: field 7
// (tty_nr) of /proc/self/stat, which names it even when none of the
// standard descriptors is a terminal. 0 when there is none.
dev_t controllingTerminal() {
    std::FILE* stat = std::fopen("/proc/self/stat", "re");
    if (stat == nullptr) {
        return 0;
    }
    char text[1024] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    text[got] = '\0';
    // The command name (field 2) may hold anything, spaces and ')' included;
    // the fields after it start after its last ')'.
    const char* end = std::strrchr(text, ')');
    char state = 0;
    long parent = 0;
    long group = 0;
    long session = 0;
    long tty = 0;
    if (end == nullptr ||
        std::sscanf(end + 1, " %c %ld %ld %ld %ld", &state, &parent, &group, &session, &tty) != 5 ||
        tty == 0) {
        return 0;
    }
    const auto number = static_cast<unsigned long>(tty);
    return makedev((number >> 8) & 0xFFF, (number & 0xFF) | ((number >> 12) & 0xFFF00));
}

// The user's own terminal is no port to a controller: requests would go to
// the screen, and the terminal would be left raw and exclusive. That is
// /dev/tty, the controlling terminal, and any terminal on standard input,
// output or error. Pseudo-terminals of other programs (a simulator's line)
// are ports like any other.
bool isUsersTerminal(dev_t device) {
    if (device == makedev(5, 0)) {  // /dev/tty
        return true;
    }
    if (const dev_t own = controllingTerminal(); own != 0 && own == device) {
        return true;
    }
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device &&
            ::isatty(fd) == 1) {
            return true;
        }
    }
    return false;
}

// Gives up the exclusive use that TIOCEXCL took, then closes: the flag
// belongs to the terminal, not to the descriptor, and a pseudo-terminal
// whose other end stays open would otherwise stay locked after we are gone.
void closeExclusive(int fd) {
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
}

}  // namespace

SerialPort::SerialPort() : std::iostream(nullptr), buffer_(*this) {
    init(&buffer_);
}

SerialPort::SerialPort(const PortConfig& config) : SerialPort() {
    open(config);
}

SerialPort::~SerialPort() {
    if (isOpen()) {
        close();
    }
}

bool SerialPort::openFailed(OpenFailure reason) {
    lastFailure_ = reason;
    setstate(std::ios::failbit);
    return false;
}

bool SerialPort::open(const PortConfig& config) {
    if (isOpen()) {
        return openFailed(OpenFailure::AlreadyOpen);
    }
    devicePath_ = resolvePortPath(config.name, platform::portLinkFolder());
    // Only a character device can be a serial line. Checked before the open
    // so that a folder, a file or a pipe named as the port is reported as
    // such (not as a port in use) and no pipe is ever opened.
    struct stat st {};
    if (config.name.empty() || ::stat(devicePath_.c_str(), &st) != 0) {
        return openFailed(config.name.empty() ? OpenFailure::NotFound : failureFor(errno));
    }
    if (!S_ISCHR(st.st_mode)) {
        return openFailed(OpenFailure::NotASerialPort);
    }
    if (isUsersTerminal(st.st_rdev)) {
        return openFailed(OpenFailure::UsersTerminal);
    }
    const int fd = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return openFailed(errno == EISDIR ? OpenFailure::NotASerialPort : failureFor(errno));
    }
    if (!::isatty(fd)) {
        ::close(fd);
        return openFailed(OpenFailure::NotASerialPort);
    }
    // Checked again on what was opened: the name may lead elsewhere now.
    if (::fstat(fd, &st) != 0 || isUsersTerminal(st.st_rdev)) {
        ::close(fd);
        return openFailed(OpenFailure::UsersTerminal);
    }
    // Exclusive use. The lock stops every other open that also locks,
    // root's included; TIOCEXCL stops other programs that do not lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        return openFailed(error == EWOULDBLOCK ? OpenFailure::InUse : failureFor(error));
    }
    ::ioctl(fd, TIOCEXCL);

    fd_ = fd;
    applied_ = config;
    applied_.line.eventChar = 0;
    lineSettingsApplications_ = 0;
    if (!applyLineSettings()) {
        closeExclusive(fd_);
        fd_ = -1;
        return openFailed(OpenFailure::ConfigureFailed);
    }
    // The open raised DTR and RTS; the line settings want both low.
    modemLinesLowered_ = clearLines_(fd_, kDtrLine | kRtsLine) == 0;
    // Whatever waited on the line before this open belongs to nobody.
    ::tcflush(fd_, TCIOFLUSH);
    queue_.clear();
    buffer_.discardInput();
    lastFailure_ = OpenFailure::None;
    return true;
}

bool SerialPort::applyLineSettings() {
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0) {
        return false;
    }
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= sizeFor(applied_.line.dataBits) | CLOCAL | CREAD;
    if (applied_.line.parity != Parity::None) {
        tio.c_cflag |= PARENB;
        if (applied_.line.parity == Parity::Odd) {
            tio.c_cflag |= PARODD;
        }
    }
    if (applied_.line.stopBits == 2) {
        tio.c_cflag |= CSTOPB;
    }
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Reads return at once with whatever has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = speedFor(applied_.line.baudRate);
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0) {
        return false;
    }
    ++lineSettingsApplications_;
    return true;
}

bool SerialPort::close() {
    if (!isOpen()) {
        setstate(std::ios::failbit);
        return false;
    }
    thread_.reset();  // stops the thread before its descriptor goes
    closeExclusive(fd_);
    fd_ = -1;
    queue_.clear();
    buffer_.discardInput();
    return true;
}

bool SerialPort::arm(const CommWaitRequest& request) {
    if (!isOpen()) {
        setstate(std::ios::failbit);
        return false;
    }
    if (!thread_) {
        try {
            thread_ = std::make_unique<CommThread>(fd_, queue_);
        } catch (const std::system_error&) {
            setstate(std::ios::failbit);
            return false;
        }
    }
    if ((request.eventMask & kReplyReadyEvent) != 0 &&
        applied_.line.eventChar != request.eventChar) {
        applied_.line.eventChar = request.eventChar;
        applyLineSettings();
    }
    if (!thread_->arm(request)) {
        setstate(std::ios::failbit);
        return false;
    }
    return true;
}

bool SerialPort::lineDown() const {
    return thread_ && thread_->lineDown();
}

int SerialPort::write(std::string_view bytes) {
    const long sent = writeAll(bytes.data(), bytes.size());
    if (sent < 0) {
        setstate(std::ios::failbit);
        return -1;
    }
    return static_cast<int>(sent);
}

std::size_t SerialPort::readAvailable(char* dest, std::size_t max) {
    if (!isOpen()) {
        return 0;
    }
    if (thread_) {
        // The comm thread is the line's only reader; it queues what arrives.
        return queue_.take(dest, max);
    }
    const ssize_t got = ::read(fd_, dest, max);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

long SerialPort::writeAll(const char* bytes, std::size_t count) {
    if (!isOpen()) {
        return -1;
    }
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd_, bytes + done, count - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno == EAGAIN) {
            pollfd room{fd_, POLLOUT, 0};
            if (::poll(&room, 1, kWriteStallMs) > 0 && (room.revents & POLLOUT) != 0) {
                continue;
            }
        }
        return -1;
    }
    return static_cast<long>(done);
}

}  // namespace serial
