// The port stream over a real pseudo-terminal pair.
#include "serial/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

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
    SerialPort port;
    EXPECT_FALSE(port.open(PortConfig(root.path() + "/no-such-device")));
    EXPECT_EQ(port.lastOpenFailure(), OpenFailure::NotFound);
    const std::string plainFile = root.path() + "/plain";
    testsupport::TempRoot::writeFile(plainFile, "not a tty");
    EXPECT_FALSE(port.open(PortConfig(plainFile)));
    EXPECT_EQ(port.lastOpenFailure(), OpenFailure::NotASerialPort);
    EXPECT_FALSE(port.isOpen());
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
