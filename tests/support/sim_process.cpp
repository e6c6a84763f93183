/*
 * Runs the simulator as a child process of a test. The constructor makes a temporary folder and
 * spawns the simulator, with its stdout on a pipe and its stderr in a file there. It then waits
 * for the first stdout line and for the link to exist. stop sends SIGTERM, then SIGKILL if needed,
 * reaps the child, closes the pipe and removes a leftover link. exitStatus_ caches the reaped
 * status, so waitForExit and stop can be called again safely. The destructor stops the child,
 * turns a nonzero status into a test failure carrying stderr, and deletes the folder.
 */
#include "tests/support/sim_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

// A sanitizer build starts slowly on a busy machine.
constexpr std::chrono::seconds kReadyTimeout{30};
// Each of the two waits in stop, after SIGTERM and after SIGKILL, gets this long.
constexpr std::chrono::seconds kStopTimeout{15};

}  // namespace

SimProcess::SimProcess() : SimProcess(Options{}) {}

SimProcess::SimProcess(Options options) {
    // mkdtemp replaces the six X characters in place, so pattern holds the created folder's path
    // afterwards.
    char pattern[] = "/tmp/kfr22-sim-test.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder for kfr22-sim");
    }
    tempFolder_ = pattern;
    errorPath_ = tempFolder_ + "/stderr.txt";
    // The default link sits inside the temporary folder, so removing the folder removes it too.
    linkPath_ = options.linkPath.empty() ? tempFolder_ + "/COM2" : options.linkPath;
    // A throwing constructor gets no destructor call, so the child is stopped and the folder
    // removed here before rethrowing.
    try {
        start(options);
        waitUntilReady();
    } catch (...) {
        stop();
        std::filesystem::remove_all(tempFolder_);
        throw;
    }
}

SimProcess::~SimProcess() {
    const int status = stop();
    if (status != 0) {
        ADD_FAILURE() << "kfr22-sim ended with status " << status << ":\n" << errorOutput();
    }
    std::error_code ignored;
    std::filesystem::remove_all(tempFolder_, ignored);
}

void SimProcess::start(const Options& options) {
    // With default options this gives: <sim> --link <folder>/COM2 --version 28 --fast.
    std::vector<std::string> args{KFR22_SIM_PATH, "--link", linkPath_, "--version",
                                  std::to_string(options.softwareVersion)};
    if (options.address) {
        args.insert(args.end(), {"--address", std::to_string(*options.address)});
    }
    if (!options.storePath.empty()) {
        args.insert(args.end(), {"--store", options.storePath});
    }
    if (options.fast) {
        args.emplace_back("--fast");
    }
    if (options.writeLog) {
        writeLogPath_ = tempFolder_ + "/writes.log";
        args.insert(args.end(), {"--write-log", writeLogPath_});
    }
    args.insert(args.end(), options.extraArguments.begin(), options.extraArguments.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until
    // posix_spawn returns.
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    int pipeEnds[2];
    // Both pipe ends carry O_CLOEXEC, and the dup2 onto stdout makes a copy without it, so the
    // child keeps only its stdout. The parent closes the write end after spawning, so a read
    // returns 0 once the child has exited.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    stdoutPipe_ = pipeEnds[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn reports failure through its return value, not through errno.
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start ") + KFR22_SIM_PATH);
    }
}

void SimProcess::waitUntilReady() {
    const auto deadline = std::chrono::steady_clock::now() + kReadyTimeout;
    std::string out;
    // Reads until a newline arrives. A poll that times out or fails means the simulator never got
    // ready, and a read of 0 means the simulator closed stdout, that is, it ended.
    while (out.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{stdoutPipe_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            throw std::runtime_error("kfr22-sim did not get ready:\n" + errorOutput());
        }
        char chunk[256];
        const ssize_t n = ::read(stdoutPipe_, chunk, sizeof chunk);
        if (n <= 0) {
            throw std::runtime_error("kfr22-sim ended before it was ready:\n" + errorOutput());
        }
        out.append(chunk, static_cast<std::size_t>(n));
    }
    readyLine_ = out.substr(0, out.find('\n'));
    struct stat st {};
    // rfind at position 0 tests for the prefix "kfr22-sim: ". lstat accepts the link even if its
    // target is missing.
    if (readyLine_.rfind("kfr22-sim: ", 0) != 0 || ::lstat(linkPath_.c_str(), &st) != 0) {
        throw std::runtime_error("kfr22-sim said '" + readyLine_ + "' but " + linkPath_ +
                                 " is not there");
    }
}

std::string SimProcess::errorOutput() const {
    std::ifstream in(errorPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> SimProcess::writeLog() const {
    std::vector<std::string> lines;
    if (writeLogPath_.empty()) {
        return lines;
    }
    std::ifstream in(writeLogPath_);
    std::ostringstream text;
    text << in.rdbuf();
    // Whole lines only: the simulator may be writing the next one.
    const std::string all = text.str();
    // Text after the last newline is left out. For example, "a\nb\nc" yields "a" and "b".
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(all.substr(at, end - at));
    }
    return lines;
}

std::optional<int> SimProcess::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitStatus_ && pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            // Death by a signal maps to 128 plus the signal number, so SIGKILL (9) gives 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        // Any other waitpid error records -1, which ends both this loop and later waits.
        if (done < 0 && errno != EINTR) {
            exitStatus_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return exitStatus_;
}

int SimProcess::stop() {
    // Only a child not yet reaped is signalled. A second stop just returns the cached status.
    if (pid_ > 0 && !exitStatus_) {
        ::kill(pid_, SIGTERM);
        if (!waitForExit(kStopTimeout)) {
            ::kill(pid_, SIGKILL);
            waitForExit(kStopTimeout);
        }
    }
    if (stdoutPipe_ >= 0) {
        ::close(stdoutPipe_);
        stdoutPipe_ = -1;
    }
    // A simulator that died without cleaning up leaves its link behind.
    struct stat st {};
    // Only a symbolic link is removed, never a regular file at that path.
    if (!linkPath_.empty() && ::lstat(linkPath_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        ::unlink(linkPath_.c_str());
    }
    // With no status recorded, for example after a failed spawn, this returns 0, so the destructor
    // reports nothing.
    return exitStatus_.value_or(0);
}

}  // namespace testsupport
