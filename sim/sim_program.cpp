/*
 * Runs the simulated controller on a pseudo-terminal until SIGINT or SIGTERM. Simulator owns the
 * controller, the request handler, the fault plan, the unplug cycle, and the current link with its
 * paced line. Each pass of run pumps the line, hangs up or unplugs once that is due and the
 * program has read the last reply, then waits in ppoll for input, the next due time or a stop
 * signal. Received bytes are framed, checked against the line's state, handled, shaped by the
 * faults and queued on the line. While unplugged, run only waits to plug back in.
 */
#include "sim/sim_program.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/folders.h"
#include "sim/fault_plan.h"
#include "sim/paced_line.h"
#include "sim/pty_link.h"
#include "sim/request_handler.h"
#include "sim/unplug_cycle.h"
#include "sim/write_log.h"

namespace sim {

namespace {

using Clock = std::chrono::steady_clock;

// Set only by onStopSignal and read by run's loop; sig_atomic_t keeps the handler's write whole.
volatile std::sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
    stopRequested = 1;
}

// SIGINT and SIGTERM are blocked except while waiting in ppoll, so a signal
// can only end the wait, never interrupt the work between two waits.
sigset_t installStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigset_t waitMask;
    ::sigprocmask(SIG_BLOCK, &stops, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
    return waitMask;
}

// A link inside the port link folder is shown by its name alone, as "COM2". Any other path, or the
// folder path itself, is shown whole.
std::string shownLinkName(const std::string& linkPath) {
    const std::string folder = platform::portLinkFolder();
    if (linkPath.size() > folder.size() && linkPath.compare(0, folder.size(), folder) == 0) {
        return linkPath.substr(folder.size());
    }
    return linkPath;
}

std::string withoutLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

// Waits until `wake`, but never longer than `longest`, and not at all when `wake` has passed. A
// wake 300 ms ahead with a longest of 1000 ms gives 0 s and 300000000 ns.
timespec timeoutUntil(std::optional<Clock::time_point> wake, Clock::time_point now,
                      std::chrono::milliseconds longest) {
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(longest);
    if (wake) {
        wait = std::clamp(std::chrono::duration_cast<std::chrono::nanoseconds>(*wake - now),
                          std::chrono::nanoseconds(0), wait);
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(wait.count() / 1'000'000'000);
    ts.tv_nsec = static_cast<long>(wait.count() % 1'000'000'000);
    return ts;
}

class Simulator {
  public:
    // Members are built in declaration order, so handler_ gets a controller_ that is already made.
    // plugIn may throw, and runSimulator catches that.
    explicit Simulator(const SimOptions& options)
        : options_(options),
          controller_(options.controller),
          handler_(controller_),
          faults_(options.faults),
          cycle_(options.unplug, Clock::now()) {
        for (const auto& [reg, code] : options.faults.refusedWrites) {
            handler_.refuseWrites(reg, static_cast<ExceptionCode>(code));
        }
        if (!options.writeLogPath.empty()) {
            writeLog_.emplace(options.writeLogPath);
        }
        plugIn();
    }

    void announce() const {
        const int v = controller_.softwareVersion();
        // Version 28 is shown as 2.8.
        std::printf(
            "kfr22-sim: %s -> %s (software version %d.%d, address %d, %d settings registers)\n",
            shownLinkName(link_->linkPath()).c_str(), link_->devicePath().c_str(), v / 10, v % 10,
            controller_.address(), controller_.settingsWordCount());
        std::fflush(stdout);
        if (controller_.loadedFromStore()) {
            std::fprintf(stderr, "kfr22-sim: settings loaded from %s\n",
                         options_.controller.storePath.c_str());
        }
    }

    int run(const sigset_t& waitMask) {
        while (!stopRequested) {
            const Clock::time_point now = Clock::now();
            if (!link_) {
                waitUnplugged(now, waitMask);
                continue;
            }
            // The time pump returns joins the cycle's next change as a deadline for ppoll.
            const auto wake = line_->pump(now);
            // Ends run with 0 only once the program has had its chance to read the last reply.
            if (line_->hangUpReached() && programHasRead(now)) {
                link_->hangUp();
                std::fprintf(stderr, "kfr22-sim: hung up the line\n");
                return 0;
            }
            // An unplug waits for the line to be idle and the last reply read; handle drops any
            // frames that arrive meanwhile.
            if (cycle_.unplugDue(now) && !line_->busyAt(now) && programHasRead(now)) {
                unplug(now);
                continue;
            }
            pollfd p{link_->masterFd(), POLLIN, 0};
            if (line_->writeBlocked()) {
                p.events |= POLLOUT;
            }
            // After a hang-up seen on the master, stay off it for a while
            // instead of spinning on an event that keeps firing.
            const bool resting = now < restUntil_;
            // While waiting to leave, ppoll wakes every 10 ms so programHasRead is checked again
            // soon.
            const bool leaving = line_->hangUpReached() || cycle_.unplugDue(now);
            const auto longest =
                leaving ? std::chrono::milliseconds(10) : std::chrono::milliseconds(1000);
            const timespec timeout = timeoutUntil(
                resting ? std::optional(restUntil_) : earliest(wake, cycle_.nextChange()), now,
                longest);
            // While resting, no descriptor is watched, so only the timeout or a stop signal ends
            // the wait.
            const int ready = ::ppoll(&p, resting ? 0 : 1, &timeout, &waitMask);
            if (ready < 0) {
                // A stop signal ends ppoll with EINTR, and the loop condition then sees
                // stopRequested.
                if (errno == EINTR) {
                    continue;
                }
                std::perror("kfr22-sim: poll");
                return 1;
            }
            if (ready > 0 && (p.revents & POLLIN) != 0) {
                receive();
            } else if (ready > 0 && (p.revents & (POLLHUP | POLLERR)) != 0) {
                // A hang-up or error without input starts 50 ms of rest.
                restUntil_ = Clock::now() + std::chrono::milliseconds(50);
            }
        }
        return 0;
    }

  private:
    // The earlier of two optional times, or whichever one is present.
    static std::optional<Clock::time_point> earliest(std::optional<Clock::time_point> a,
                                                     std::optional<Clock::time_point> b) {
        if (a && b) {
            return std::min(*a, *b);
        }
        return a ? a : b;
    }

    // Gives the program up to a second to read the last reply before the
    // line goes dead, as a real unplug rarely cuts a reply in half. The
    // pseudo-terminal passes written bytes on a moment later, so an empty
    // queue only counts after a short settling time.
    bool programHasRead(Clock::time_point now) {
        // The first call since plugIn starts the clock, and later calls measure from it.
        if (!leavingSince_) {
            leavingSince_ = now;
        }
        const auto waited = now - *leavingSince_;
        // At 150 ms with nothing unread this is true; past 1 s it is true even with bytes still
        // unread.
        return (waited > std::chrono::milliseconds(100) && link_->unreadByProgram() == 0) ||
               waited > std::chrono::seconds(1);
    }

    // A new line linked at the same path; the controller and its settings
    // carry on as they were. Throws when the line cannot be made.
    void plugIn() {
        link_ = std::make_unique<PtyLink>(options_.linkPath);
        // A new PacedLine replaces any earlier one on the new link's descriptor; with --fast,
        // bytes go out without the 9600-baud pace.
        line_.emplace(link_->masterFd(),
                      options_.fast ? std::chrono::nanoseconds(0) : PacedLine::kCharTime9600);
        leavingSince_.reset();
        // Clears any rest period left from the last line.
        restUntil_ = {};
    }

    void unplug(Clock::time_point now) {
        link_->hangUp();
        // The paced line is dropped before the link whose descriptor it writes to.
        line_.reset();
        link_.reset();
        cycle_.unplugged(now);
        std::fprintf(stderr, "kfr22-sim: unplugged the line and removed the link at %.3f\n",
                     wallSeconds());
    }

    void waitUnplugged(Clock::time_point now, const sigset_t& waitMask) {
        // After a failed plug-in, the next try waits for retryPlugInAt_ even when the cycle says
        // plugging in is due.
        const bool retryDue = !retryPlugInAt_ || now >= *retryPlugInAt_;
        if (cycle_.plugInDue(now) && retryDue) {
            try {
                plugIn();
                cycle_.pluggedIn(now);
                retryPlugInAt_.reset();
                std::fprintf(stderr, "kfr22-sim: plugged the line back in: %s -> %s at %.3f\n",
                             shownLinkName(link_->linkPath()).c_str(), link_->devicePath().c_str(),
                             wallSeconds());
                return;
            } catch (const std::exception& error) {
                // Something else sits at the path now; try again in a while.
                std::fprintf(stderr, "kfr22-sim: %s; trying again in a second\n", error.what());
                retryPlugInAt_ = now + std::chrono::seconds(1);
            }
        }
        // Sleeps until the next cycle change, the retry time or at most a second; a stop signal
        // also ends the sleep.
        const timespec timeout = timeoutUntil(earliest(cycle_.nextChange(), retryPlugInAt_),
                                              Clock::now(), std::chrono::milliseconds(1000));
        ::ppoll(nullptr, 0, &timeout, &waitMask);
    }

    void receive() {
        char buffer[1024];
        // Reads until a read returns nothing or fails with anything other than EINTR.
        for (;;) {
            const ssize_t n = ::read(link_->masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                handle(std::string_view(buffer, static_cast<std::size_t>(n)));
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno == EIO) {
                // No slave side open; should not happen while the keeper is.
                restUntil_ = Clock::now() + std::chrono::milliseconds(50);
            }
            return;
        }
    }

    void handle(std::string_view bytes) {
        const Clock::time_point now = Clock::now();
        // The controller's clock is brought up to the time since start before any request is
        // handled.
        controller_.advanceTo(std::chrono::duration_cast<std::chrono::milliseconds>(now - start_));
        for (const ReceivedFrame& frame : handler_.frames(bytes)) {
            if (frame.wakeUpByte) {
                log("SUB", "wake-up byte, ignored", {});
                continue;
            }
            // A request that arrives during a reply is dropped without an answer and is not
            // counted in heard_.
            if (line_->busyAt(now)) {
                log(":" + frame.digits, "arrived while replying, not heard", {});
                continue;
            }
            if (cycle_.unplugDue(now)) {
                log(":" + frame.digits, "arrived while unplugging, not heard", {});
                continue;
            }
            const Exchange exchange = handler_.handle(frame);
            ++heard_;
            log(exchange.request, outcomeName(exchange.outcome), exchange.reply);
            if (exchange.reply.empty()) {
                continue;
            }
            // Write replies go through the write faults; every other reply goes through the
            // general ones.
            ShapedReply shaped = exchange.write ? faults_.shapeWriteReply(exchange.reply)
                                                : faults_.shape(exchange.reply);
            if (!line_->send(shaped, now)) {
                std::fprintf(stderr, "kfr22-sim: too many replies waiting; one dropped\n");
                // The cleared line is what the write log then records as this write's reply.
                shaped.line.clear();
            }
            if (exchange.write) {
                logWrite(writeLogLine(*exchange.write, shaped.line));
            }
        }
    }

    // Wall-clock seconds, so a soak run can line up the simulator's plug-ins
    // with the program's reconnects.
    static double wallSeconds() {
        return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

  public:
    void summary() const {
        std::fprintf(stderr, "kfr22-sim: requests answered or refused: %llu\n",
                     static_cast<unsigned long long>(heard_));
    }

  private:
    // The reply is shown without its line end, after " -> ", only when there is one.
    void log(const std::string& request, const char* outcome, const std::string& reply) const {
        if (options_.logRequests) {
            std::fprintf(stderr, "kfr22-sim: <- %s (%s)%s%s\n", request.c_str(), outcome,
                         reply.empty() ? "" : " -> ", withoutLineEnd(reply).c_str());
        }
    }

    void logWrite(const std::string& line) {
        if (options_.logRequests) {
            std::fprintf(stderr, "kfr22-sim: %s\n", line.c_str());
        }
        if (writeLog_) {
            writeLog_->append(line);
        }
    }

    // A reference: the options passed to the constructor must outlive the Simulator, as those of
    // runSimulator's caller do.
    const SimOptions& options_;
    Controller controller_;
    RequestHandler handler_;
    FaultPlan faults_;
    UnplugCycle cycle_;
    std::optional<WriteLogFile> writeLog_;
    std::unique_ptr<PtyLink> link_;  // empty while unplugged
    std::optional<PacedLine> line_;  // on link_
    const Clock::time_point start_ = Clock::now();
    // A zero time point, always in the past, so there is no rest until a hang-up is seen.
    Clock::time_point restUntil_{};
    // Since when the line waits to be hung up or unplugged.
    std::optional<Clock::time_point> leavingSince_;
    std::optional<Clock::time_point> retryPlugInAt_;
    std::uint64_t heard_ = 0;  // requests handled (not counting wake-up bytes)
};

}  // namespace

// Signals are installed before the Simulator is made, so a stop during setup stays pending until
// the first ppoll. Any exception from setup or the run prints its message, skips the summary and
// gives status 1.
int runSimulator(const SimOptions& options) {
    const sigset_t waitMask = installStopSignals();
    try {
        Simulator simulator(options);
        simulator.announce();
        const int status = simulator.run(waitMask);
        simulator.summary();
        return status;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kfr22-sim: %s\n", error.what());
        return 1;
    }
}

}  // namespace sim
