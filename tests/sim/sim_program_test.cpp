// kfr22-sim as a process, over its pseudo-terminal, as the program sees it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "modbus/request_frames.h"
#include "tests/support/sim_process.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using testsupport::SimProcess;

// The program's end of the line: the linked device opened as a serial port.
class LineClient {
  public:
    // Opens the simulator's link non-blocking and without making it the controlling terminal, then
    // sets raw mode at 9600 baud so bytes pass through unchanged.
    explicit LineClient(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) {
            // Throwing stops a test from going on without a line.
            throw std::runtime_error("cannot open " + path);
        }
        termios tio{};
        ::tcgetattr(fd_, &tio);
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B9600);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~LineClient() { ::close(fd_); }
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    void send(const std::string& bytes) {
        // Fails the test on a short write, since the descriptor is non-blocking.
        ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads until a line feed has come or `timeout` has passed.
    std::string readLine(milliseconds timeout = milliseconds(3000)) {
        // Stops at the first line feed, which ends every reply line with CR LF.
        return readWhile([](const std::string& got) { return got.find('\n') == std::string::npos; },
                         timeout);
    }
    // Whatever arrives within `window`.
    std::string readFor(milliseconds window) {
        // Never stops early, so it waits out the whole window; tests use it to check for silence.
        return readWhile([](const std::string&) { return true; }, window);
    }
    // Waits for the first bytes.
    std::string readSome(milliseconds timeout = milliseconds(3000)) {
        // Returns as soon as any bytes arrive, which may be only part of a line.
        return readWhile([](const std::string& got) { return got.empty(); }, timeout);
    }

    // True when the line has been hung up from the other side.
    bool hungUp(milliseconds timeout) {
        pollfd p{fd_, POLLIN, 0};
        // Nothing within the timeout means the line is still up.
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) {
            return false;
        }
        char c;
        // Either a hang-up flag or a read failing with EIO counts. If a byte of data arrives
        // instead, it is consumed and the answer is false.
        return (p.revents & POLLHUP) != 0 || (::read(fd_, &c, 1) < 0 && errno == EIO);
    }

  private:
    template <typename KeepGoing>
    std::string readWhile(KeepGoing keepGoing, milliseconds timeout) {
        std::string got;
        const auto deadline = Clock::now() + timeout;
        // Ends when keepGoing turns false, the deadline passes, poll times out or fails, or read
        // returns no data.
        while (keepGoing(got)) {
            const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
            pollfd p{fd_, POLLIN, 0};
            // poll waits only for the time left, so the loop does not wait past the deadline in
            // any one poll.
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            char chunk[512];
            const ssize_t n = ::read(fd_, chunk, sizeof chunk);
            if (n <= 0) {
                break;
            }
            got.append(chunk, static_cast<std::size_t>(n));
        }
        return got;
    }

    int fd_ = -1;
};

std::string readRequest(int start, int count) {
    char text[18];
    modbus::buildReadRequest(1, start, count, text);
    return text;
}

// Reads the 20-register live block from address 1.
const std::string kLiveRequest = readRequest(0, 20);

// A whole reply line with a correct LRC.
bool isGoodLine(const std::string& line) {
    // The shortest accepted line is a colon, some digits and CR LF.
    if (line.size() < 7 || line.front() != ':' || line.substr(line.size() - 2) != "\r\n") {
        return false;
    }
    unsigned sum = 0;
    // Sums each hex byte, LRC included. For example, :01860376 gives 0x01 + 0x86 + 0x03 + 0x76 =
    // 0x100, whose low byte is 0.
    for (std::size_t i = 1; i + 2 < line.size(); i += 2) {
        sum += static_cast<unsigned>(std::stoi(line.substr(i, 2), nullptr, 16));
    }
    return (sum & 0xFF) == 0;
}

bool linkExists(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

// Polls `done` until it holds or `timeout` has passed.
template <typename Condition>
bool waitFor(Condition done, milliseconds timeout = milliseconds(5000)) {
    const auto deadline = Clock::now() + timeout;
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        // Checks the condition every 5 ms.
        std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // Searches again from one past each match, so overlapping matches are counted too.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

int openDescriptors(pid_t pid) {
    const auto folder = "/proc/" + std::to_string(pid) + "/fd";
    // Counts the entries in the process's /proc fd folder, one per open descriptor.
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder),
                                          std::filesystem::directory_iterator()));
}

std::string writeRequest(int reg, int value) {
    return modbus::buildWriteRequest(1, reg, value);
}

SimProcess::Options withArguments(std::initializer_list<std::string> arguments) {
    SimProcess::Options options;
    options.extraArguments = arguments;
    return options;
}

TEST(SimProgram, AnswersOverItsLinkAtWirePaceAndRemovesTheLinkWhenStopped) {
    std::string link;
    {
        SimProcess::Options options;
        // fast = false keeps the simulator at wire pace, which the timing check below needs.
        options.fast = false;
        options.softwareVersion = 26;
        options.address = 4;
        SimProcess sim(options);
        link = sim.linkPath();
        EXPECT_NE(sim.readyLine().find(" -> /dev/pts/"), std::string::npos) << sim.readyLine();
        EXPECT_NE(sim.readyLine().find("(software version 2.6, address 4, 81 settings registers)"),
                  std::string::npos)
            << sim.readyLine();

        LineClient line(link);
        char request[18];
        modbus::buildReadRequest(4, 100, 81, request);
        const auto sent = Clock::now();
        // A SUB byte goes ahead of the request.
        line.send(std::string("\x1A") + request);
        const std::string reply = line.readLine();
        const auto took = Clock::now() - sent;
        EXPECT_TRUE(isGoodLine(reply)) << reply;
        // A colon, six header digits, four digits for each of the 81 words, two LRC digits and CR
        // LF: 335 characters.
        EXPECT_EQ(reply.size(), 1u + 6u + 4u * 81u + 2u + 2u);
        // 335 characters at 9600 baud take about 349 ms on the wire.
        EXPECT_GE(took, milliseconds(320));
        // stop() returns 0 for a clean exit, and the link must be gone once this scope ends.
        EXPECT_EQ(sim.stop(), 0);
    }
    EXPECT_FALSE(linkExists(link));
}

TEST(SimProgram, DoesNotHearARequestWhileItIsReplying) {
    SimProcess::Options options;
    options.fast = false;
    SimProcess sim(options);
    LineClient line(sim.linkPath());
    // The reply is 1 + 6 + 480 + 2 + 2 = 491 characters.
    line.send(readRequest(100, 120));  // about half a second on the wire
    const std::string first = line.readSome();
    // Sent while the reply is still coming, so the simulator must not act on it.
    line.send(modbus::buildWriteRequest(1, 117, 1234));
    EXPECT_TRUE(isGoodLine(first + line.readLine())) << first;
    EXPECT_EQ(line.readFor(milliseconds(100)), "") << "the write was heard";
    line.send(readRequest(117, 1));
    // 0x0FA0 is 4000, the default max flow, so the write was not applied.
    EXPECT_EQ(line.readLine(), ":0103020FA04B\r\n");  // still 4000
}

TEST(SimProgram, KeepsAnsweringWhenThePortIsClosedAndReopened) {
    SimProcess sim;
    // Each pass opens and closes the port, and the simulator must answer on each new open.
    for (int i = 0; i < 3; ++i) {
        LineClient line(sim.linkPath());
        line.send(kLiveRequest);
        EXPECT_TRUE(isGoodLine(line.readLine())) << i;
    }
}

TEST(SimProgram, ReplacesAStaleLinkButNoOtherFile) {
    char folder[] = "/tmp/kfr22-sim-link.XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    // The link sits in a ports folder inside the mkdtemp folder.
    const std::string stale = std::string(folder) + "/ports/COM2";
    ::mkdir((std::string(folder) + "/ports").c_str(), 0755);
    // A link to a device that does not exist stands for a stale link, which the simulator may
    // replace.
    ASSERT_EQ(::symlink("/dev/pts/no-such-line", stale.c_str()), 0);
    {
        SimProcess::Options options;
        options.linkPath = stale;
        SimProcess sim(options);
        LineClient line(stale);
        line.send(kLiveRequest);
        EXPECT_TRUE(isGoodLine(line.readLine()));
    }
    const std::string file = std::string(folder) + "/ports/plain-file";
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0644));
    SimProcess::Options options;
    options.linkPath = file;
    // A regular file at the link path makes SimProcess throw, and the file must still be there.
    EXPECT_THROW(SimProcess{options}, std::runtime_error);
    EXPECT_TRUE(linkExists(file));
    ::unlink(file.c_str());
    ::rmdir((std::string(folder) + "/ports").c_str());
    ::rmdir(folder);
}

TEST(SimProgram, FallsSilentAfterNReplies) {
    SimProcess sim(withArguments({"--silent-after", "2"}));
    LineClient line(sim.linkPath());
    // The first two requests are answered; the third gets nothing within 300 ms.
    for (int i = 0; i < 2; ++i) {
        line.send(kLiveRequest);
        EXPECT_TRUE(isGoodLine(line.readLine())) << i;
    }
    line.send(kLiveRequest);
    EXPECT_EQ(line.readFor(milliseconds(300)), "");
}

TEST(SimProgram, GivesEveryNthReplyABadLrc) {
    SimProcess sim(withArguments({"--bad-lrc-every", "2"}));
    LineClient line(sim.linkPath());
    // With --bad-lrc-every 2, the second and fourth replies fail the LRC check.
    for (const bool good : {true, false, true, false}) {
        line.send(kLiveRequest);
        const std::string reply = line.readLine();
        EXPECT_EQ(isGoodLine(reply), good) << reply;
        // 1 + 6 + 80 + 2 + 2 = 91, so a bad reply differs only in its LRC, not its length.
        EXPECT_EQ(reply.size(), 91u);
    }
}

TEST(SimProgram, SendsNoiseBeforeReplies) {
    SimProcess sim(withArguments({"--noise"}));
    LineClient line(sim.linkPath());
    line.send(kLiveRequest);
    const std::string got = line.readLine();
    const auto colon = got.find(':');
    ASSERT_NE(colon, std::string::npos);
    // Noise must come before the colon.
    EXPECT_GT(colon, 0u);
    // The first hex digit or line feed must come right after the colon, so the noise holds
    // neither.
    EXPECT_EQ(got.find_first_of("0123456789ABCDEFabcdef\n"), colon + 1) << "noise with digits";
    EXPECT_TRUE(isGoodLine(got.substr(colon)));
}

TEST(SimProgram, SplitsRepliesWithAPause) {
    SimProcess sim(withArguments({"--split-reply", "1000"}));
    LineClient line(sim.linkPath());
    line.send(kLiveRequest);
    const std::string first = line.readSome();
    ASSERT_FALSE(first.empty());
    // The first part holds no line feed, and 150 ms of silence follows before the rest arrives.
    EXPECT_EQ(first.find('\n'), std::string::npos);
    EXPECT_EQ(line.readFor(milliseconds(150)), "");
    const std::string whole = first + line.readLine();
    EXPECT_TRUE(isGoodLine(whole)) << whole;
}

TEST(SimProgram, AnswersEveryNthRequestWithAnException) {
    SimProcess sim(withArguments({"--exception-every", "2", "--exception-code", "6"}));
    LineClient line(sim.linkPath());
    line.send(kLiveRequest);
    // The first request is answered normally, with byte count 0x28.
    EXPECT_EQ(line.readLine().substr(0, 7), ":010328");
    line.send(kLiveRequest);
    const std::string exception = line.readLine();
    // The second gets exception code 06 on function 0x83, still with a valid LRC.
    EXPECT_EQ(exception.substr(0, 7), ":018306");
    EXPECT_TRUE(isGoodLine(exception)) << exception;
}

TEST(SimProgram, SlowRepliesWait) {
    SimProcess sim(withArguments({"--slow", "300"}));
    LineClient line(sim.linkPath());
    const auto sent = Clock::now();
    line.send(kLiveRequest);
    EXPECT_TRUE(isGoodLine(line.readLine()));
    // 290 ms gives a 10 ms margin under the requested 300 ms.
    EXPECT_GE(Clock::now() - sent, milliseconds(290));
}

TEST(SimProgram, HangsUpTheLineLikeAnUnpluggedAdapter) {
    SimProcess sim(withArguments({"--hang-up-after", "1"}));
    const std::string link = sim.linkPath();
    LineClient line(link);
    line.send(kLiveRequest);
    EXPECT_TRUE(isGoodLine(line.readLine()));
    // After one reply the simulator hangs up, exits with 0 and removes its link.
    EXPECT_TRUE(line.hungUp(milliseconds(5000)));
    EXPECT_EQ(sim.waitForExit(milliseconds(5000)), 0);
    EXPECT_FALSE(linkExists(link));
}

TEST(SimProgram, LogsEveryRequest) {
    SimProcess sim(withArguments({"--log-requests"}));
    LineClient line(sim.linkPath());
    line.send(kLiveRequest);
    line.readLine();
    // No reply comes for the bad LRC, so the next readLine gets the answer to the second good
    // read.
    line.send(":010300000014F8\n\r");  // bad LRC
    line.send(kLiveRequest);
    line.readLine();
    const std::string log = sim.errorOutput();
    // Each log line shows the frame received without its line end, the outcome and, when answered,
    // the start of the reply.
    EXPECT_NE(log.find("<- :010300000014E8 (answered) -> :010328"), std::string::npos) << log;
    EXPECT_NE(log.find("<- :010300000014F8 (bad LRC, no reply)"), std::string::npos) << log;
}

// The write faults as the program meets them, and the write log saying what
// each write did, with the store command among them.
TEST(SimProgram, WriteFaultsOnTheLineMatchTheWriteLog) {
    // 118 is refused with the default code 3 and 119 with code 2. The second write gets no echo
    // and the third a wrong one; reads in between do not count as writes.
    SimProcess::Options options =
        withArguments({"--refuse-write", "118", "--refuse-write", "119:2", "--drop-write-echo", "2",
                       "--wrong-write-echo", "3", "--log-requests"});
    options.writeLog = true;
    SimProcess sim(options);
    LineClient line(sim.linkPath());
    // A correct echo is the write request plus CR LF.
    auto echo = [](int reg, int value) { return writeRequest(reg, value) + "\r\n"; };
    auto readBack = [&line](int reg) {
        line.send(readRequest(reg, 1));
        const std::string reply = line.readLine();
        // A one-word reply is 15 characters, with its value in characters 7 to 10; anything else
        // gives -1.
        return reply.size() == 15 ? std::stoi(reply.substr(7, 4), nullptr, 16) : -1;
    };

    line.send(writeRequest(117, 3500));
    EXPECT_EQ(line.readLine(), echo(117, 3500));
    line.send(writeRequest(117, 3600));
    // The dropped echo still stores the value, as the read back shows.
    EXPECT_EQ(line.readFor(milliseconds(300)), "") << "the dropped echo was sent";
    EXPECT_EQ(readBack(117), 3600);
    line.send(writeRequest(117, 3700));
    // The third write's echo carries 3701 while 3700 is stored.
    EXPECT_EQ(line.readLine(), echo(117, 3701));
    EXPECT_EQ(readBack(117), 3700);
    const int minFlow = readBack(118);
    // minFlow + 1 differs from the stored value, so an unchanged read back shows the refusal.
    line.send(writeRequest(118, minFlow + 1));
    EXPECT_EQ(line.readLine(), ":01860376\r\n");
    line.send(writeRequest(119, 5));
    EXPECT_EQ(line.readLine(), ":01860277\r\n");
    EXPECT_EQ(readBack(118), minFlow);
    line.send(writeRequest(176, 0x1234));
    // 176 with 0x1234 is the store command; it is echoed like any write and logged as 4660.
    EXPECT_EQ(line.readLine(), echo(176, 0x1234));

    const std::vector<std::string> expected = {
        "write 117 3500 stored echo",
        "write 117 3600 stored none",
        "write 117 3700 stored echo:3701",
        "write 118 " + std::to_string(minFlow + 1) + " refused:3 exception:3",
        "write 119 5 refused:2 exception:2",
        "write 176 4660 stored echo",
    };
    // writeLog lists the writes in order: register, value, whether stored or refused with its
    // code, and what went back on the line.
    EXPECT_EQ(sim.writeLog(), expected);
    const std::string log = sim.errorOutput();
    for (const std::string& write : expected) {
        // Each write-log line also appears on standard error after the program name.
        EXPECT_NE(log.find("kfr22-sim: " + write + "\n"), std::string::npos) << write;
    }
}

TEST(SimProgram, DelaysWriteEchoes) {
    SimProcess sim(withArguments({"--delay-write-echo", "300"}));
    LineClient line(sim.linkPath());
    const auto sent = Clock::now();
    line.send(writeRequest(117, 3500));
    EXPECT_EQ(line.readLine(), writeRequest(117, 3500) + "\r\n");
    // 290 ms gives a 10 ms margin under the requested 300 ms echo delay.
    EXPECT_GE(Clock::now() - sent, milliseconds(290));
}

// Unplugged and plugged back in twice: the program's port sees a hang-up,
// a new line comes up at the same path, the settings are as they were and
// the simulator leaks no descriptors.
TEST(SimProgram, UnplugsAndPlugsBackInAgainAndAgain) {
    SimProcess sim(withArguments({"--unplug-every", "700ms", "--unplug-for", "100ms"}));
    // Taken before any line is opened, as the baseline each cycle must return to.
    const int descriptors = openDescriptors(sim.pid());
    {
        LineClient line(sim.linkPath());
        line.send(writeRequest(117, 2500));
        // Stores 2500 in register 117 before the first unplug.
        EXPECT_TRUE(isGoodLine(line.readLine()));
        EXPECT_TRUE(line.hungUp(milliseconds(5000)));
    }
    for (int cycle = 1; cycle <= 2; ++cycle) {
        // Waits until the plug-in message has appeared as many times as this cycle's number.
        ASSERT_TRUE(waitFor([&] {
            return count(sim.errorOutput(), "plugged the line back in") == std::size_t(cycle);
        })) << sim.errorOutput();
        LineClient line(sim.linkPath());
        line.send(readRequest(117, 1));
        // 0x09C4 is 2500, so the setting survived the unplug.
        EXPECT_EQ(line.readLine(), ":01030209C4" + std::string("2D\r\n")) << cycle;
        // The simulator must hold as many descriptors as at the start, so each unplug cycle
        // releases what it opened.
        EXPECT_EQ(openDescriptors(sim.pid()), descriptors) << cycle;
        EXPECT_TRUE(line.hungUp(milliseconds(5000))) << cycle;
    }
    EXPECT_TRUE(waitFor([&] {
        // One unplug message for the first line and one for each of the two cycles makes three.
        return count(sim.errorOutput(), "unplugged the line and removed the link") == 3;
    })) << sim.errorOutput();
}

}  // namespace
