#include "serial/port_names.h"

#include <gtest/gtest.h>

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
    TempRoot::writeFile(links + "COM7", "");

    struct Case {
        const char* name;
        std::string path;
    };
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

TEST(CommConfig, TakesTheFirstWordCutToElevenCharacters) {
    TempRoot root;
    const std::string file = root.path() + "/comm_config.dat";
    struct Case {
        std::string contents;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"COM5\r\n", "COM5"}, {"  ttyUSB0 COM3", "ttyUSB0"}, {"/dev/ttyUSB12345", "/dev/ttyUSB"},
        {"", std::nullopt},   {"   \n", std::nullopt},
    };
    for (const Case& c : cases) {
        TempRoot::writeFile(file, c.contents);
        EXPECT_EQ(serial::readPortName(file), c.name) << c.contents;
    }
    EXPECT_EQ(serial::readPortName(root.path() + "/missing.dat"), std::nullopt);
}

TEST(CommConfig, WritesJustTheName) {
    TempRoot root;
    platform::createProgramFolders();
    ASSERT_TRUE(serial::writePortName(serial::commConfigPath(), "COM1"));
    EXPECT_EQ(TempRoot::readFile(serial::commConfigPath()), "COM1");
    EXPECT_EQ(serial::commConfigPath(), root.path() + "/NVLLiquidValve/comm_config.dat");
    EXPECT_FALSE(serial::writePortName(root.path() + "/no/such/folder/comm_config.dat", "COM1"));
}

TEST(OpenFailureText, SaysWhatToDo) {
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
