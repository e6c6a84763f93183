/*
 * Stands in for a serial line with a pseudo-terminal. The program under test opens the slave path
 * as its port, while the test writes and reads the nonblocking master. send writes every byte,
 * waiting with poll when the buffer is full. receive polls until enough bytes have arrived or the
 * deadline passes, and drain takes only what is already waiting. hangUp closes both descriptors,
 * and the destructor skips any already closed.
 */
#include "tests/support/pty_pair.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace testsupport {

PtyPair::PtyPair() {
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        throw std::runtime_error("cannot make a pseudo-terminal");
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        throw std::runtime_error("ptsname failed");
    }
    slavePath_ = name;
    // Raw line discipline on both sides: no echo, no line editing, so the
    // bytes pass unchanged as on a serial wire.
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
    // Keeping one slave descriptor open stops the master from seeing a
    // hang-up every time the program closes its port.
    slaveKeeper_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    // A nonblocking master lets drain's read loop stop when nothing is waiting, instead of
    // blocking.
    int flags = ::fcntl(master_, F_GETFL);
    ::fcntl(master_, F_SETFL, flags | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    if (slaveKeeper_ >= 0) {
        ::close(slaveKeeper_);
    }
    if (master_ >= 0) {
        ::close(master_);
    }
}

void PtyPair::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            // With a full pty buffer, wait up to 100 ms for room, then retry the bytes not yet
            // written.
            if (errno == EAGAIN || errno == EINTR) {
                pollfd p{master_, POLLOUT, 0};
                ::poll(&p, 1, 100);
                continue;
            }
            throw std::runtime_error("pty write failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string PtyPair::receive(std::size_t atLeast, std::chrono::milliseconds timeout) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (got.size() < atLeast) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{master_, POLLIN, 0};
        // A timed-out or interrupted poll just loops, and the deadline check then ends the wait.
        // The result may hold fewer than atLeast bytes.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        got += drain();
    }
    return got;
}

std::string PtyPair::drain() {
    std::string got;
    char chunk[512];
    for (;;) {
        ssize_t n = ::read(master_, chunk, sizeof chunk);
        // On the nonblocking master, an empty buffer makes read fail rather than block, which ends
        // the loop.
        if (n <= 0) {
            break;
        }
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

void PtyPair::hangUp() {
    if (slaveKeeper_ >= 0) {
        ::close(slaveKeeper_);
        // Marking the descriptors -1 keeps the destructor from closing them a second time.
        slaveKeeper_ = -1;
    }
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace testsupport
