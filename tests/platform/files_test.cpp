// Files the program reads or locks: special files never block, display text
// escaping, and one instance per data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/display_text.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/regular_file.h"
#include "tests/support/temp_root.h"

namespace {

using platform::InstanceLock;
using platform::RegularFileError;
using testsupport::TempRoot;

TEST(RegularFile, OnlyRegularFilesOpenAndNothingBlocks) {
    TempRoot root;
    const std::string plain = root.path() + "/plain";
    const std::string fifo = root.path() + "/fifo";
    const std::string folder = root.path() + "/folder";
    TempRoot::writeFile(plain, "data");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string link = root.path() + "/link";
    ASSERT_EQ(::symlink(plain.c_str(), link.c_str()), 0);

    struct Case {
        std::string path;
        RegularFileError expected;
    };
    // A FIFO without a writer would block a plain open forever.
    const Case cases[] = {
        {plain, RegularFileError::None},
        {link, RegularFileError::None},
        {fifo, RegularFileError::NotRegular},
        {folder, RegularFileError::NotRegular},
        {"/dev/null", RegularFileError::NotRegular},
        {root.path() + "/missing", RegularFileError::Missing},
        {plain + "/below", RegularFileError::Missing},
    };
    for (const Case& c : cases) {
        RegularFileError error = RegularFileError::Unreadable;
        const int fd = platform::openRegularFileForReading(c.path, error);
        EXPECT_EQ(error, c.expected) << c.path;
        EXPECT_EQ(fd >= 0, c.expected == RegularFileError::None) << c.path;
        EXPECT_EQ(platform::checkRegularFile(c.path), c.expected) << c.path;
        if (fd >= 0) {
            char buffer[8] = {};
            EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);
            ::close(fd);
        }
    }
}

TEST(DisplayText, EscapesWhatCannotBeShown) {
    struct Case {
        std::string raw;
        std::string shown;
    };
    const Case cases[] = {
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
        {std::string("COM\x01\x7f", 5), "COM\\x01\\x7F"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there", "tab\\x09here"},
        {"back\\slash", "back\\\\slash"},
        {"\xC3\xA9", "\\xC3\\xA9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::escapeForDisplay(c.raw), c.shown) << c.shown;
    }
    EXPECT_EQ(platform::escapeForDisplay("abcdef", 6), "abcdef");
    EXPECT_EQ(platform::escapeForDisplay("abcdefg", 6), "abcdef...");
    EXPECT_EQ(platform::escapeForDisplay("\x01\x02\x03", 2), "\\x01\\x02...");
}

TEST(InstanceLock, OneHolderPerFolder) {
    TempRoot root;
    ASSERT_TRUE(platform::makeFolders(platform::dataFolder()));
    EXPECT_EQ(platform::instanceLockPath(), root.path() + "/NVLLiquidValve/flowdeck.lock");

    // Locks belong to open file descriptions: two objects conflict even in
    // one process, as two instances do.
    auto first = std::make_unique<InstanceLock>(platform::instanceLockPath());
    InstanceLock second(platform::instanceLockPath());
    ASSERT_EQ(first->acquire(), InstanceLock::Result::Acquired);
    EXPECT_EQ(second.acquire(), InstanceLock::Result::HeldElsewhere);
    EXPECT_FALSE(second.held());

    // Another process is refused too.
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock other(platform::instanceLockPath());
        ::_exit(other.acquire() == InstanceLock::Result::HeldElsewhere ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Once the first instance is gone the lock is free again.
    first.reset();
    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);
    EXPECT_TRUE(second.held());
}

TEST(InstanceLock, ALockFileThatCannotBeMadeIsAFailureNotAHolder) {
    TempRoot root;
    InstanceLock lock(root.path() + "/no/such/folder/flowdeck.lock");
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Failed);
    EXPECT_NE(lock.error(), 0);
    EXPECT_FALSE(lock.held());
}

}  // namespace
