/*
 * Routes SIGINT, SIGTERM and SIGHUP to one handler that only sets a flag, keeps the previous
 * actions to put back on destruction, and lets takeInterrupt() poll and clear the flag.
 */
#include "app/cli/interrupt_guard.h"

namespace app::cli {

namespace {

volatile sig_atomic_t interruptRequested = 0;

extern "C" void requestInterrupt(int) {
    interruptRequested = 1;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    struct sigaction action {};
    action.sa_handler = requestInterrupt;
    sigemptyset(&action.sa_mask);
    // System calls cut short by one of these signals are restarted instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &oldInt_);
    ::sigaction(SIGTERM, &action, &oldTerm_);
    ::sigaction(SIGHUP, &action, &oldHup_);
}

InterruptGuard::~InterruptGuard() {
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
}

bool InterruptGuard::takeInterrupt() {
    if (interruptRequested == 0) {
        return false;
    }
    // Requests that arrive before the next call count as one.
    interruptRequested = 0;
    return true;
}

}  // namespace app::cli
