// The port stream over a real pseudo-terminal pair.
#include "serial/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "modbus/reply_collector.h"
#include "modbus/request_frames.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_root.h"

namespace {

using serial::OpenFailure;
using serial::PortConfig;
using serial::SerialPort;
using testsupport::PtyPair;

// Waits for bytes sent on the other side to reach the port (a pty passes
// them on asynchronously); true when one is readable.
bool waitUntilReadable(SerialPort& port) {
    for (int tries = 0; tries < 2000; ++tries) {
        if (port.peek() != std::char_traits<char>::eof()) {
            return true;
        }
        port.clear();
        ::usleep(1000);
    }
    return false;
}

TEST(SerialPort, OpensADevicePathWithTheLineSettings) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    EXPECT_TRUE(port.isOpen());
    EXPECT_EQ(port.devicePath(), pty.slavePath());
    EXPECT_EQ(port.appliedConfig().line.baudRate, 9600);
    EXPECT_EQ(port.appliedConfig().line.dataBits, 8);
    EXPECT_EQ(port.appliedConfig().line.stopBits, 1);
    EXPECT_EQ(port.appliedConfig().line.parity, serial::Parity::None);
    EXPECT_TRUE(port.close());
    EXPECT_FALSE(port.isOpen());
    EXPECT_FALSE(port.close()) << "closing a closed port fails";
    EXPECT_TRUE(port.fail());
}

TEST(SerialPort, IsExclusive) {
    PtyPair pty;
    SerialPort first;
    ASSERT_TRUE(first.open(PortConfig(pty.slavePath())));

    // A second open of the same device, here...
    SerialPort second;
    EXPECT_FALSE(second.open(PortConfig(pty.slavePath())));
    EXPECT_EQ(second.lastOpenFailure(), OpenFailure::InUse);
    EXPECT_TRUE(second.fail());

    // ...or from another process, root's included, fails too.
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::_exit(locked ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Once the first lets go, the port can be had again.
    first.close();
    second.clear();
    EXPECT_TRUE(second.open(PortConfig(pty.slavePath())));
}

TEST(SerialPort, OpeningAnOpenPortFailsAndKeepsIt) {
    PtyPair pty;
    PtyPair other;
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    EXPECT_FALSE(port.open(PortConfig(other.slavePath())));
    EXPECT_EQ(port.lastOpenFailure(), OpenFailure::AlreadyOpen);
    EXPECT_EQ(port.devicePath(), pty.slavePath());
    port.clear();
    EXPECT_EQ(port.write("x"), 1);
    EXPECT_EQ(pty.receive(1), "x");
}

TEST(SerialPort, ReportsWhyAnOpenFailed) {
    testsupport::TempRoot root;
    const std::string plainFile = root.path() + "/plain";
    testsupport::TempRoot::writeFile(plainFile, "not a tty");
    const std::string readOnlyFile = root.path() + "/read-only";
    testsupport::TempRoot::writeFile(readOnlyFile, "");
    ::chmod(readOnlyFile.c_str(), 0444);
    const std::string fifo = root.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string dangling = root.path() + "/dangling";
    ASSERT_EQ(::symlink((root.path() + "/gone").c_str(), dangling.c_str()), 0);
    const std::string loop = root.path() + "/loop";
    ASSERT_EQ(::symlink(loop.c_str(), loop.c_str()), 0);

    struct Case {
        std::string name;
        OpenFailure failure;
    };
    // Nothing but a serial device is blamed on another program or on
    // permissions: a folder, a file or a pipe is simply not a serial device.
    const Case cases[] = {
        {root.path() + "/no-such-device", OpenFailure::NotFound},
        {dangling, OpenFailure::NotFound},
        {loop, OpenFailure::NotFound},
        {"/dev/" + std::string(300, 'x'), OpenFailure::NotFound},
        {"", OpenFailure::NotFound},
        {root.path(), OpenFailure::NotASerialPort},
        {plainFile, OpenFailure::NotASerialPort},
        {readOnlyFile, OpenFailure::NotASerialPort},
        {fifo, OpenFailure::NotASerialPort},
        {"/dev/null", OpenFailure::NotASerialPort},
    };
    for (const Case& c : cases) {
        SerialPort port;
        EXPECT_FALSE(port.open(PortConfig(c.name))) << c.name;
        EXPECT_EQ(port.lastOpenFailure(), c.failure) << c.name;
        EXPECT_FALSE(port.isOpen());
    }
}

// The user's own terminal is no port: requests would go to the screen and
// the terminal would be left raw and exclusive. Other pseudo-terminals (a
// simulator's line) are ports like any other.
TEST(SerialPort, RefusesTheUsersOwnTerminal) {
    struct stat tty {};
    if (::stat("/dev/tty", &tty) == 0) {
        SerialPort port;
        EXPECT_FALSE(port.open(PortConfig("/dev/tty")));
        EXPECT_EQ(port.lastOpenFailure(), OpenFailure::UsersTerminal);
        EXPECT_NE(serial::describeOpenFailure(OpenFailure::UsersTerminal, "/dev/tty", "/dev/tty")
                      .find("is the terminal this program runs in"),
                  std::string::npos);
    }

    // A terminal on standard input, output or error.
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        PtyPair pty;
        const int saved = ::dup(standard);
        const int terminal = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ::dup2(terminal, standard);
        SerialPort port;
        const bool opened = port.open(PortConfig(pty.slavePath()));
        const OpenFailure failure = port.lastOpenFailure();
        ::dup2(saved, standard);
        ::close(saved);
        ::close(terminal);
        EXPECT_FALSE(opened) << standard;
        EXPECT_EQ(failure, OpenFailure::UsersTerminal) << standard;
    }

    // The controlling terminal, even with no standard descriptor on it.
    PtyPair pty;
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int terminal = ::open(pty.slavePath().c_str(), O_RDWR);
        if (terminal < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0) {
            ::_exit(2);
        }
        ::close(terminal);
        const int null = ::open("/dev/null", O_RDWR);
        for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
            ::dup2(null, standard);
        }
        SerialPort port;
        const bool refused = !port.open(PortConfig(pty.slavePath())) &&
                             port.lastOpenFailure() == OpenFailure::UsersTerminal;
        ::_exit(refused ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the pty could not be made the controlling terminal";

    // Another pseudo-terminal is a port.
    SerialPort port;
    EXPECT_TRUE(port.open(PortConfig(pty.slavePath())));
}

// Exclusive use belongs to the terminal, not to the descriptor: it is given
// up on closing, or a pseudo-terminal whose other end stays open would stay
// locked against every later program.
TEST(SerialPort, GivesUpExclusiveUseOnClosing) {
    PtyPair pty;
    const auto exclusive = [&] {
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0) {
            return errno == EBUSY ? 1 : -1;  // refused: exclusive
        }
        int flag = -1;
        ::ioctl(fd, TIOCGEXCL, &flag);
        ::close(fd);
        return flag;
    };
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    EXPECT_EQ(exclusive(), 1);
    port.close();
    EXPECT_EQ(exclusive(), 0);
}

TEST(SerialPort, LowersDtrAndRtsAfterEachOpen) {
    PtyPair pty;
    SerialPort port;
    std::vector<std::pair<int, int>> cleared;
    port.setModemLineClearer([&](int fd, int lines) {
        cleared.emplace_back(fd, lines);
        return 0;
    });
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0].second, TIOCM_DTR | TIOCM_RTS);
    EXPECT_TRUE(::isatty(cleared[0].first)) << "on the port's own descriptor";
    EXPECT_TRUE(port.modemLinesLowered());

    // Every reopen (Connect closes and reopens) lowers them again.
    port.close();
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    EXPECT_EQ(cleared.size(), 2u);
    // A failed open touches no line.
    EXPECT_FALSE(port.open(PortConfig(pty.slavePath())));
    EXPECT_EQ(cleared.size(), 2u);
}

TEST(SerialPort, ALineWithoutModemControlStillOpens) {
    // A pseudo-terminal has no DTR or RTS: the real ioctl fails there, and
    // the port works all the same.
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    EXPECT_FALSE(port.modemLinesLowered());
    EXPECT_EQ(port.write("x"), 1);
    EXPECT_EQ(pty.receive(1), "x");
}

TEST(SerialPort, ConstructionOpensSilently) {
    PtyPair pty;
    SerialPort present{PortConfig(pty.slavePath())};
    EXPECT_TRUE(present.isOpen());
    SerialPort absent{PortConfig("/nonexistent/COM2")};
    EXPECT_FALSE(absent.isOpen());
    EXPECT_TRUE(absent.fail());
}

TEST(SerialPort, ReadsNeverBlock) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    char c = 0;
    EXPECT_FALSE(port >> c) << "nothing waiting: the read fails at once";
    EXPECT_TRUE(port.eof());
    port.clear();

    pty.send("A B");
    ASSERT_TRUE(waitUntilReadable(port));
    ASSERT_TRUE(port >> c);
    EXPECT_EQ(c, 'A');
    ASSERT_TRUE(port >> c) << "blanks are skipped";
    EXPECT_EQ(c, 'B');
    EXPECT_FALSE(port >> c);
}

TEST(SerialPort, WritesExactlyTheGivenBytes) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    char request[18];
    modbus::buildReadRequest(1, 0, 20, request);
    EXPECT_EQ(port.write(request), 17);
    EXPECT_EQ(port.write(std::string(1, modbus::kSub)), 1);
    const std::string frame = modbus::buildWriteRequest(1, 176, 0x1234);
    port << frame;
    EXPECT_TRUE(port.good());
    EXPECT_EQ(pty.receive(17 + 1 + 15),
              std::string(":010300000014E8\n\r") + '\x1A' + ":010600B0123403");
    EXPECT_EQ(pty.drain(), "") << "no line end or anything else was added";
}

TEST(SerialPort, AReplyIsCollectedFromTheStream) {
    PtyPair pty;
    SerialPort port;
    ASSERT_TRUE(port.open(PortConfig(pty.slavePath())));
    pty.send("noise:0103040001FFFFF9\r\n");
    ASSERT_TRUE(waitUntilReadable(port));
    modbus::ReplyText text;
    modbus::collectReply(port, text);
    EXPECT_EQ(text.digits(), "0103040001FFFFF9");
    EXPECT_TRUE(port.eof());
}

TEST(SerialPort, WritingToAClosedPortFails) {
    SerialPort port;
    EXPECT_EQ(port.write("x"), -1);
    EXPECT_TRUE(port.fail());
}

}  // namespace
