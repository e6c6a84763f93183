#pragma once

#include <cstddef>
#include <deque>
#include <mutex>

namespace serial {

// Bytes received from the line, moved in by the comm thread and taken out by
// the port stream on the GUI thread. The lock is held only to move bytes.
// The queue is bounded like a driver's input buffer: when the reader falls
// far behind, the oldest bytes are dropped and counted, and the reader
// resynchronises on the next ":".
class InputQueue {
  public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    void put(const char* bytes, std::size_t count);
    std::size_t take(char* out, std::size_t max);
    std::size_t size() const;
    std::size_t droppedBytes() const;
    void clear();

  private:
    mutable std::mutex lock_;
    std::deque<char> bytes_;
    std::size_t dropped_ = 0;
};

}  // namespace serial
