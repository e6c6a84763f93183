// Waiting for a port to come back: a COMn link appearing in the link folder,
// checked at most once a second on an injected clock.
#include "serial/port_watcher.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/folders.h"
#include "tests/support/pty_pair.h"
#include "tests/support/temp_root.h"

namespace {

using serial::PortWatcher;
using testsupport::PtyPair;

class PortWatcherTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(platform::makeFolders(platform::portLinkFolder())); }

    std::string link() const { return platform::portLinkFolder() + "COM7"; }
    void plugIn(const PtyPair& pty) const {
        ::unlink(link().c_str());
        ASSERT_EQ(::symlink(pty.slavePath().c_str(), link().c_str()), 0);
    }
    void unplug() const { ::unlink(link().c_str()); }

    testsupport::TempRoot root_;
    PortWatcher watcher_{platform::portLinkFolder()};
};

TEST_F(PortWatcherTest, ReportsAPortThatAppearsAndChecksOnceASecond) {
    watcher_.watch("COM7", 10'000);
    EXPECT_TRUE(watcher_.watching());
    EXPECT_EQ(watcher_.watchingSinceMs(), 10'000);
    EXPECT_FALSE(watcher_.deviceReturned(10'000));
    // Called as often as a timer likes: no more checks than one a second.
    for (std::int64_t t = 10'000; t < 13'000; t += 50) {
        EXPECT_FALSE(watcher_.deviceReturned(t));
    }
    EXPECT_EQ(watcher_.checks(), 3);
    EXPECT_EQ(watcher_.msUntilNextCheck(12'500), 500);

    PtyPair pty;
    plugIn(pty);
    EXPECT_FALSE(watcher_.deviceReturned(12'999)) << "not due yet";
    EXPECT_TRUE(watcher_.deviceReturned(13'000));
    EXPECT_FALSE(watcher_.watching()) << "reported once";
    EXPECT_FALSE(watcher_.deviceReturned(20'000));
    EXPECT_EQ(watcher_.msUntilNextCheck(20'000), -1);
}

TEST_F(PortWatcherTest, OnlyASerialDeviceCounts) {
    testsupport::TempRoot::writeFile(root_.path() + "/plain", "");
    ASSERT_EQ(::symlink((root_.path() + "/plain").c_str(), link().c_str()), 0);
    watcher_.watch("COM7", 0);
    EXPECT_FALSE(watcher_.deviceReturned(0)) << "a link to a plain file";
    unplug();
    ASSERT_EQ(::symlink((root_.path() + "/gone").c_str(), link().c_str()), 0);
    EXPECT_FALSE(watcher_.deviceReturned(1000)) << "a dangling link";
    EXPECT_TRUE(watcher_.watching());
}

TEST_F(PortWatcherTest, AfterAHangUpWaitsForADifferentDevice) {
    auto first = std::make_unique<PtyPair>();
    plugIn(*first);
    // The line hung up but its node is still there: that is not a return.
    watcher_.watch("COM7", 0, PortWatcher::Wait::ForReplacement);
    EXPECT_FALSE(watcher_.deviceReturned(0));
    EXPECT_FALSE(watcher_.deviceReturned(1000));

    // Replugged: the link now leads to another device.
    PtyPair second;
    plugIn(second);
    EXPECT_TRUE(watcher_.deviceReturned(2000));
}

TEST_F(PortWatcherTest, AfterAHangUpAnyDeviceCountsOnceThePathWasEmpty) {
    PtyPair pty;
    plugIn(pty);
    watcher_.watch("COM7", 0, PortWatcher::Wait::ForReplacement);
    EXPECT_FALSE(watcher_.deviceReturned(0));
    unplug();
    EXPECT_FALSE(watcher_.deviceReturned(1000));
    plugIn(pty);  // the same device behind the link again
    EXPECT_TRUE(watcher_.deviceReturned(2000));
}

TEST_F(PortWatcherTest, StopEndsTheWait) {
    PtyPair pty;
    watcher_.watch("COM7", 0);
    watcher_.stop();
    plugIn(pty);
    EXPECT_FALSE(watcher_.deviceReturned(5000));
    EXPECT_TRUE(serial::serialDevicePresent(link()));
    EXPECT_FALSE(serial::serialDevicePresent(root_.path()));
}

}  // namespace
