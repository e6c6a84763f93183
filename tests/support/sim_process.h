#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The controller simulator kfr22-sim as a child process of a test.
// The constructor starts it and returns once it has linked its line and said
// it is ready; the destructor stops it (SIGTERM) and waits for it, and the
// link is gone afterwards. A simulator that ends with a failure status (a
// sanitizer report, say) fails the test, with its error output.
class SimProcess {
  public:
    struct Options {
        // Where the simulator links its line; empty: a fresh path in a
        // temporary folder of this object's own.
        std::string linkPath;
        int softwareVersion = 28;                 // x 10: 17, 25, 26 or 28
        std::optional<int> address;               // the simulator's default is 1
        std::string storePath;                    // empty: settings in memory only
        bool fast = true;                         // no 9600-baud pacing
        std::vector<std::string> extraArguments;  // faults, --log-requests ...
        // Pass --write-log with a file in the temporary folder; writeLog()
        // reads it back.
        bool writeLog = false;
    };

    SimProcess();
    explicit SimProcess(Options options);
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    const std::string& linkPath() const { return linkPath_; }
    // "kfr22-sim: <link> -> <device> (software version ...)"
    const std::string& readyLine() const { return readyLine_; }
    pid_t pid() const { return pid_; }

    // Everything the simulator wrote on stderr so far (its request log).
    std::string errorOutput() const;

    // The lines of the write log so far, "write <register> <value> <result>
    // <reply>", one for each write the simulator heard; empty unless
    // Options::writeLog was set.
    std::vector<std::string> writeLog() const;

    // Waits for the simulator to end by itself (as the hang-up fault makes
    // it); its exit status, or nothing if it still runs after `timeout`.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Stops the simulator now and returns its exit status; the destructor
    // does the same when it still runs.
    int stop();

  private:
    void start(const Options& options);
    void waitUntilReady();

    std::string tempFolder_;
    std::string linkPath_;
    std::string errorPath_;
    std::string writeLogPath_;
    std::string readyLine_;
    pid_t pid_ = -1;
    int stdoutPipe_ = -1;
    std::optional<int> exitStatus_;
};

}  // namespace testsupport
