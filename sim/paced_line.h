#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "sim/fault_plan.h"

namespace sim {

// The sending side of the line. A pty passes bytes at once; a real 9600-baud
// line takes about 1.04 ms a character (start, 8 data and stop bits), so the
// bytes are handed over no faster than they would arrive on the wire. Replies
// go out one after another, never interleaved.
class PacedLine {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::nanoseconds kCharTime9600{1'041'667};
    // More replies than this waiting means nobody reads; later ones are dropped.
    static constexpr std::size_t kMaxWaiting = 32;

    // `perChar` zero sends at full speed.
    PacedLine(int fd, std::chrono::nanoseconds perChar) : fd_(fd), perChar_(perChar) {}

    // Queues a shaped reply to a request received at `receivedAt`. Returns
    // false when the queue is full and the reply was dropped.
    bool send(const ShapedReply& reply, Clock::time_point receivedAt);

    // Writes what is due by `now`. Returns when it wants to run again, or
    // nothing when it has nothing to send or waits for room (writeBlocked()).
    std::optional<Clock::time_point> pump(Clock::time_point now);

    // True while a reply is due or on the line at `when`: the controller
    // answers one request at a time and does not hear one that arrives
    // meanwhile, so a fast poller cannot build up a backlog of replies.
    bool busyAt(Clock::time_point when) const { return when < projectedFreeAt_; }

    // The program's side is full: wait until the descriptor takes bytes.
    bool writeBlocked() const { return blocked_; }
    // Everything before a queued hang-up has been handed over.
    bool hangUpReached() const { return hangUpReached_; }

  private:
    struct Entry {
        std::string bytes;
        std::chrono::nanoseconds pauseBefore{0};
        Clock::time_point earliest;
        bool hangUp = false;
    };

    int fd_;
    std::chrono::nanoseconds perChar_;
    std::deque<Entry> queue_;
    bool started_ = false;               // the front entry is on the line
    Clock::time_point startedAt_;        // when its first character went out
    std::size_t written_ = 0;            // its bytes handed over so far
    Clock::time_point lineFreeAt_;       // when the last character before it ended
    Clock::time_point projectedFreeAt_;  // when everything queued will be out
    bool blocked_ = false;
    bool hangUpReached_ = false;
};

}  // namespace sim
