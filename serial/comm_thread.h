#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "serial/comm_wait_request.h"
#include "serial/input_queue.h"

namespace serial {

// The background thread that waits on the port. It moves every received
// byte into the input queue (the port stream reads from there), and when the
// armed event character arrives it posts exactly one kLineEventMessage to the
// window that armed it, with code kReplyReadyEvent and detail 0. Arming again
// replaces a pending wait silently. A line that hangs up (a USB adapter
// pulled out) is reported once, as kLineEventMessage with code 0 and the error
// in detail; the thread then stops watching the line and never spins.
// Stopping posts nothing. The thread touches nothing but the queue and its
// own wait state.
class CommThread {
  public:
    // Starts the thread on an open, non-blocking port descriptor it does not
    // own. Throws std::system_error when it cannot be started.
    CommThread(int fd, InputQueue& queue);
    ~CommThread();  // stops and joins
    CommThread(const CommThread&) = delete;
    CommThread& operator=(const CommThread&) = delete;

    // Replaces any pending wait with this one. False once the line has hung
    // up and that has been reported: no notification will come.
    bool arm(const CommWaitRequest& request);

    bool lineDown() const { return lineDown_.load(); }

  private:
    void run();
    void readLine(short events);
    void takeBytes(const char* bytes, std::size_t count);
    void lineHungUp(int error);
    void notify(const CommWaitRequest& wait, std::uintptr_t mask, std::intptr_t error);
    void wake();

    const int fd_;
    InputQueue& queue_;
    int wakeFd_ = -1;

    std::mutex lock_;  // guards the fields below
    std::optional<CommWaitRequest> pendingWait_;
    bool stopping_ = false;
    bool hangUpReported_ = false;
    int lineError_ = 0;

    std::atomic<bool> lineDown_{false};
    std::thread thread_;
};

}  // namespace serial
