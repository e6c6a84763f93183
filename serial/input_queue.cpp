/*
 * Keeps received bytes in a mutex-guarded deque capped at kCapacity: put appends at the back and
 * trims the oldest bytes, and take removes from the front.
 */
#include "serial/input_queue.h"

#include <algorithm>

namespace serial {

void InputQueue::put(const char* bytes, std::size_t count) {
    std::lock_guard guard(lock_);
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    // Example: 65,000 bytes queued plus 1,000 arriving makes 66,000, so the 464 oldest bytes are
    // erased and added to dropped_.
    if (bytes_.size() > kCapacity) {
        const std::size_t excess = bytes_.size() - kCapacity;
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(excess));
        dropped_ += excess;
    }
}

std::size_t InputQueue::take(char* out, std::size_t max) {
    std::lock_guard guard(lock_);
    const std::size_t count = std::min(max, bytes_.size());
    std::copy_n(bytes_.begin(), count, out);
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
}

std::size_t InputQueue::size() const {
    std::lock_guard guard(lock_);
    return bytes_.size();
}

std::size_t InputQueue::droppedBytes() const {
    std::lock_guard guard(lock_);
    return dropped_;
}

void InputQueue::clear() {
    std::lock_guard guard(lock_);
    // Only the bytes are cleared; dropped_ keeps its count.
    bytes_.clear();
}

}  // namespace serial
