/*
 * Covers port name resolution and the comm_config.dat file. resolvePortPath prefers an entry of
 * the given name in the link folder, maps COMn for a positive n to /dev/ttyS numbered one lower,
 * keeps a device path as it is and puts any other name under /dev. readPortNameFile takes the
 * first whitespace-separated word, with a status and a display message, and refuses names that are
 * too long or unprintable and files that are not regular; readPortName gives only the name.
 * startupPort falls back to COM2 only when no name is given, and describeOpenFailure words the
 * open errors.
 */
#include "serial/port_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <string>

#include "platform/folders.h"
#include "serial/comm_config.h"
#include "serial/open_failure.h"
#include "tests/support/temp_root.h"

namespace {

using testsupport::TempRoot;

TEST(PortNames, ResolveToDevices) {
    TempRoot root;
    const std::string links = root.path() + "/ports/";
    QDir().mkpath(QString::fromStdString(links));
    // An empty regular file under the name is enough for it to win over the built-in port.
    TempRoot::writeFile(links + "COM7", "");

    struct Case {
        const char* name;
        std::string path;
    };
    // COM1 gives ttyS0 and COM12 gives ttyS11; COM0 and COMx are no port numbers, so they are
    // treated as plain device names.
    const Case cases[] = {
        {"COM7", links + "COM7"},                                   // a link of ours wins
        {"COM1", "/dev/ttyS0"},                                     // else the built-in port
        {"COM12", "/dev/ttyS11"},     {"ttyUSB0", "/dev/ttyUSB0"},  // a device name
        {"/dev/pts/9", "/dev/pts/9"},                               // a device path as it is
        {"COM0", "/dev/COM0"},                                      // not a port number
        {"COMx", "/dev/COMx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(serial::resolvePortPath(c.name, links), c.path) << c.name;
    }
}

TEST(CommConfig, TakesTheWholeFirstWord) {
    TempRoot root;
    const std::string file = root.path() + "/comm_config.dat";
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    // A name exactly kPortNameLimit long is still accepted; one character more is refused in the
    // next test.
    const std::string longest(serial::kPortNameLimit, 'x');
    struct Case {
        std::string contents;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"COM5\r\n", "COM5"},
        {"  ttyUSB0 COM3", "ttyUSB0"},
        {"/dev/ttyUSB12345", "/dev/ttyUSB12345"},  // never cut to another device
        {byId + "\n", byId},
        {std::string(70000, ' ') + "COM1", std::nullopt},  // blanks only, as far as read
        {longest, longest},
        {"", std::nullopt},
        {"   \n", std::nullopt},
    };
    for (const Case& c : cases) {
        TempRoot::writeFile(file, c.contents);
        // The message is cut to 80 characters to keep failure output short for the 70000-blank
        // case.
        EXPECT_EQ(serial::readPortName(file), c.name) << c.contents.substr(0, 80);
    }
    // A file that does not exist names no port.
    EXPECT_EQ(serial::readPortName(root.path() + "/missing.dat"), std::nullopt);
}

TEST(CommConfig, RefusesLongAndBadNamesAndSpecialFiles) {
    TempRoot root;
    const std::string file = root.path() + "/comm_config.dat";
    using serial::PortNameStatus;
    struct Case {
        std::string contents;
        PortNameStatus status;
        std::string shown;  // in the message
    };
    const Case cases[] = {
        {std::string(serial::kPortNameLimit + 1, 'y') + " COM1", PortNameStatus::TooLong,
         std::string(64, 'y') + "..."},
        {"/dev/" + std::string(100000, 'z'), PortNameStatus::TooLong, "longer than 255"},
        {std::string("COM\x01\x1b[2J\n", 9), PortNameStatus::NotPrintable, "COM\\x01\\x1B[2J"},
        {"/dev/tty\xC3\xA9", PortNameStatus::NotPrintable, "/dev/tty\\xC3\\xA9"},
    };
    for (const Case& c : cases) {
        TempRoot::writeFile(file, c.contents);
        const serial::PortNameRead read = serial::readPortNameFile(file);
        EXPECT_EQ(read.status, c.status) << c.shown;
        // Every refusal leaves the name empty, puts the escaped form in the message and keeps raw
        // control bytes out of it.
        EXPECT_TRUE(read.refused());
        EXPECT_EQ(read.name, "") << "a refused file opens no port";
        EXPECT_NE(read.message.find(c.shown), std::string::npos) << read.message;
        EXPECT_EQ(read.message.find('\x01'), std::string::npos) << "never shown raw";
        EXPECT_EQ(serial::readPortName(file), std::nullopt);
    }

    // A FIFO or a folder in place of the file is refused at once: reading a
    // FIFO that nobody writes would wait forever.
    const std::string fifo = root.path() + "/fifo.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = root.path() + "/folder.dat";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // A link is not followed either way: the file it names is neither read
    // as the port name nor overwritten.
    const std::string victim = root.path() + "/victim.txt";
    TempRoot::writeFile(victim, "COM7");
    const std::string link = root.path() + "/link.dat";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    // Each special entry is refused for reading with NotARegularFile, and writePortName refuses it
    // too.
    for (const std::string& special : {fifo, folder, link}) {
        const serial::PortNameRead read = serial::readPortNameFile(special);
        EXPECT_EQ(read.status, PortNameStatus::NotARegularFile) << special;
        EXPECT_NE(read.message.find("not a regular file"), std::string::npos) << read.message;
        EXPECT_FALSE(serial::writePortName(special, "COM1")) << special;
    }
    // The victim still holds "COM7": the link was neither read through nor written through.
    EXPECT_EQ(TempRoot::readFile(victim), "COM7");
}

// A missing or blank file falls back to COM2 and a named port is used as given; a refused file
// gives an empty name with no fallback.
TEST(CommConfig, StartupFallsBackToCom2OnlyWhenTheFileNamesNoPort) {
    TempRoot root;
    platform::createProgramFolders();
    EXPECT_EQ(serial::startupPort().status, serial::PortNameStatus::Missing);
    EXPECT_EQ(serial::startupPortName(), "COM2");
    TempRoot::writeFile(serial::commConfigPath(), "\n");
    EXPECT_EQ(serial::startupPortName(), "COM2");
    TempRoot::writeFile(serial::commConfigPath(), "/dev/ttyACM0\n");
    EXPECT_EQ(serial::startupPortName(), "/dev/ttyACM0");
    TempRoot::writeFile(serial::commConfigPath(), std::string(300, 'x'));
    EXPECT_EQ(serial::startupPortName(), "");
    EXPECT_TRUE(serial::startupPort().refused());
}

TEST(CommConfig, WritesJustTheName) {
    TempRoot root;
    platform::createProgramFolders();
    // Exactly the name is written, with no line ending, in the data folder.
    ASSERT_TRUE(serial::writePortName(serial::commConfigPath(), "COM1"));
    EXPECT_EQ(TempRoot::readFile(serial::commConfigPath()), "COM1");
    EXPECT_EQ(serial::commConfigPath(), root.path() + "/NVLLiquidValve/comm_config.dat");
    // writePortName fails when the folder is missing rather than creating it.
    EXPECT_FALSE(serial::writePortName(root.path() + "/no/such/folder/comm_config.dat", "COM1"));
}

TEST(OpenFailureText, SaysWhatToDo) {
    // The name and the device path are both escaped in the text; the other failure kinds are only
    // checked for a key part: dialout for permission, the device path when it is not found, and a
    // fixed text when the port is in use.
    EXPECT_EQ(serial::describeOpenFailure(serial::OpenFailure::NotASerialPort, "/tmp/x\x02",
                                          "/tmp/x\x02"),
              "/tmp/x\\x02 (/tmp/x\\x02) is not a serial device.\nChoose the port the controller "
              "is connected to.");
    using serial::OpenFailure;
    EXPECT_NE(serial::describeOpenFailure(OpenFailure::PermissionDenied, "COM1", "/dev/ttyS0")
                  .find("dialout"),
              std::string::npos);
    EXPECT_EQ(serial::describeOpenFailure(OpenFailure::InUse, "COM2", "/dev/ttyS1"),
              "Another program is using the selected communication port.\nFree the port and try "
              "again.");
    EXPECT_NE(
        serial::describeOpenFailure(OpenFailure::NotFound, "COM9", "/dev/ttyS8").find("/dev/ttyS8"),
        std::string::npos);
}

}  // namespace
