#pragma once

#include <signal.h>

namespace app::cli {

// Ctrl-C, a termination request or a hang-up while the guard lives only
// asks for a stop: the handler sets a flag that takeInterrupt() reads and
// clears. A download must not end with the valve half-written, so it stops
// after the write under way and restores what it changed. The previous
// handlers come back when the guard goes.
class InterruptGuard {
  public:
    InterruptGuard();
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // True once for each request since the last call.
    static bool takeInterrupt();

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
    struct sigaction oldHup_ {};
};

}  // namespace app::cli
