/*
 * Queues the pieces of shaped replies and hands their bytes to the descriptor no faster than the
 * character time. send projects when the line will be free, which busyAt reads; pump, called
 * repeatedly with the present time, writes what is due, returns its next wake-up and stops at a
 * queued hang-up.
 */
#include "sim/paced_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace sim {

bool PacedLine::send(const ShapedReply& reply, Clock::time_point receivedAt) {
    // The limit counts queued entries: one per piece and one per hang-up.
    if (queue_.size() >= kMaxWaiting) {
        return false;
    }
    const Clock::time_point earliest = receivedAt + reply.turnaround;
    // A reply starts no earlier than its turnaround nor before the queue is out; each piece then
    // adds its pause and its characters, e.g. 17 at 1.04 ms is about 17.7 ms.
    Clock::time_point end = std::max(earliest, projectedFreeAt_);
    for (const LinePiece& piece : reply.pieces) {
        queue_.push_back({piece.bytes, piece.pauseBefore, earliest, false});
        end += piece.pauseBefore + perChar_ * static_cast<long>(piece.bytes.size());
    }
    projectedFreeAt_ = end;
    if (reply.hangUpAfter) {
        queue_.push_back({{}, std::chrono::nanoseconds(0), earliest, true});
    }
    return true;
}

std::optional<PacedLine::Clock::time_point> PacedLine::pump(Clock::time_point now) {
    blocked_ = false;
    while (!queue_.empty()) {
        Entry& entry = queue_.front();
        if (entry.hangUp) {
            hangUpReached_ = true;
            return std::nullopt;
        }
        if (!started_) {
            // A pause counts from the end of the previous piece on the line.
            const auto start = std::max(entry.earliest, lineFreeAt_ + entry.pauseBefore);
            if (start > now) {
                return start;
            }
            started_ = true;
            startedAt_ = start;
            written_ = 0;
        }
        // A character is there for the program once its stop bit has gone.
        std::size_t due = entry.bytes.size();
        if (perChar_.count() > 0) {
            // 5 ms after the start at 1.04 ms a character, 4 characters are due.
            const auto sent = static_cast<std::size_t>((now - startedAt_) / perChar_);
            due = std::min(due, sent);
        }
        while (written_ < due) {
            const ssize_t n = ::write(fd_, entry.bytes.data() + written_, due - written_);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                // started_ and written_ are kept, so the next pump resumes inside the same piece.
                if (errno == EAGAIN) {
                    blocked_ = true;
                    return std::nullopt;
                }
                // The line is gone (hung up); drop what was queued.
                queue_.clear();
                started_ = false;
                return std::nullopt;
            }
            written_ += static_cast<std::size_t>(n);
        }
        if (written_ < entry.bytes.size()) {
            // Run again when the next few characters are through; a
            // couple of milliseconds at a time keeps the wake-ups few.
            const auto next = startedAt_ + perChar_ * static_cast<long>(written_ + 1);
            return std::max(next, now + std::chrono::milliseconds(2));
        }
        // Taken from the nominal timing, not the time of the write, so a late pump does not shift
        // the pieces after it.
        lineFreeAt_ = startedAt_ + perChar_ * static_cast<long>(entry.bytes.size());
        started_ = false;
        queue_.pop_front();
    }
    return std::nullopt;
}

}  // namespace sim
