/*
 * Runs a poll loop on its own thread over two descriptors: an eventfd used to wake it, and the
 * serial port. Bytes read go into the InputQueue first. Then a pending wait is checked for its
 * event character and answered with one posted message. A hang-up is recorded once and reported to
 * the pending wait, or to the next arm if none is pending. The mutex guards the wait state that
 * arm and the destructor share with the thread.
 */
#include "serial/comm_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace serial {

CommThread::CommThread(int fd, InputQueue& queue) : fd_(fd), queue_(queue) {
    // Non-blocking, so draining the counter in run never blocks. Writes add to the counter and one
    // read resets it, so several wakes collapse into one.
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
    try {
        // If starting the thread throws, the destructor will not run, so the eventfd is closed
        // here before rethrowing.
        thread_ = std::thread([this] { run(); });
    } catch (...) {
        ::close(wakeFd_);
        throw;
    }
}

CommThread::~CommThread() {
    {
        std::lock_guard guard(lock_);
        // stopping_ is set under the lock before the wake, so run sees it when it checks under the
        // same lock after the eventfd fires.
        stopping_ = true;
        pendingWait_.reset();
    }
    wake();
    thread_.join();
    ::close(wakeFd_);
}

bool CommThread::arm(const CommWaitRequest& request) {
    std::lock_guard guard(lock_);
    // hangUpReported_ makes the hang-up reach only one wait. After it is reported, arm returns
    // false and posts nothing.
    if (lineDown_.load()) {
        pendingWait_.reset();
        if (hangUpReported_) {
            return false;
        }
        // The line went down while nobody waited: this wait fails at once.
        hangUpReported_ = true;
        notify(request, 0, lineError_);
        return true;
    }
    pendingWait_ = request;
    return true;
}

void CommThread::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

void CommThread::notify(const CommWaitRequest& wait, std::uintptr_t mask, std::intptr_t error) {
    platform::postMessage(wait.target, platform::kLineEventMessage, mask, error);
}

void CommThread::run() {
    for (;;) {
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {fd_, POLLIN, 0}};
        // After a hang-up only the eventfd is watched, so a dead descriptor that keeps reporting
        // POLLHUP cannot wake the loop again.
        const nfds_t watched = lineDown_.load() ? 1 : 2;
        if (::poll(fds, watched, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            lineHungUp(errno);
            continue;
        }
        if (fds[0].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
            std::lock_guard guard(lock_);
            if (stopping_) {
                return;
            }
        }
        // When only the eventfd was polled, fds[1].revents was never filled in, so it is checked
        // only when both were watched.
        if (watched == 2 && fds[1].revents != 0) {
            readLine(fds[1].revents);
        }
    }
}

void CommThread::readLine(short events) {
    char bytes[512];
    const ssize_t got = ::read(fd_, bytes, sizeof bytes);
    if (got > 0) {
        takeBytes(bytes, static_cast<std::size_t>(got));
    } else if (got == 0) {
        // Readable but no data: the other end has gone.
        lineHungUp(EIO);
    } else if (errno != EAGAIN && errno != EINTR) {
        lineHungUp(errno);
    } else if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // A hang-up that reads do not show would wake poll forever.
        lineHungUp(EIO);
    }
}

void CommThread::takeBytes(const char* bytes, std::size_t count) {
    // The bytes are in the queue before anyone hears of them.
    queue_.put(bytes, count);
    std::lock_guard guard(lock_);
    if (!pendingWait_ || (pendingWait_->eventMask & kReplyReadyEvent) == 0) {
        return;
    }
    // Only the bytes of this read are searched. A match answers the wait once and clears it, so a
    // later match needs a new arm.
    if (std::memchr(bytes, pendingWait_->eventChar, count) != nullptr) {
        notify(*pendingWait_, kReplyReadyEvent, 0);
        pendingWait_.reset();
    }
}

void CommThread::lineHungUp(int error) {
    std::lock_guard guard(lock_);
    if (lineDown_.load()) {
        return;
    }
    lineError_ = error;
    // lineError_ is written before lineDown_ is raised, both under the lock, so arm reads a
    // matching error.
    lineDown_.store(true);
    if (pendingWait_) {
        hangUpReported_ = true;
        notify(*pendingWait_, 0, error);
        pendingWait_.reset();
    }
}

}  // namespace serial
