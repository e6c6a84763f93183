// Files the program reads or locks: special files never block, display text
// escaping, and one instance per data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/display_text.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/regular_file.h"
#include "tests/support/temp_root.h"

namespace {

using platform::InstanceLock;
using platform::RegularFileError;
using testsupport::TempRoot;

// Each path is checked by openRegularFileForReading, which returns a descriptor and sets its error
// out-parameter, and by checkRegularFile, which only classifies; both must give the expected
// error. A link to a regular file is followed and accepted, while a path that treats a regular
// file as a folder counts as Missing.
TEST(RegularFile, OnlyRegularFilesOpenAndNothingBlocks) {
    TempRoot root;
    const std::string plain = root.path() + "/plain";
    const std::string fifo = root.path() + "/fifo";
    const std::string folder = root.path() + "/folder";
    TempRoot::writeFile(plain, "data");
    // The FIFO has no writer, so any open of it that waited for one would hang the test here.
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
        // Seeded with Unreadable, which no case expects, so a call that never sets the error fails
        // the comparison.
        RegularFileError error = RegularFileError::Unreadable;
        const int fd = platform::openRegularFileForReading(c.path, error);
        EXPECT_EQ(error, c.expected) << c.path;
        // A descriptor is returned exactly when the error is None; any negative value means the
        // path was refused.
        EXPECT_EQ(fd >= 0, c.expected == RegularFileError::None) << c.path;
        EXPECT_EQ(platform::checkRegularFile(c.path), c.expected) << c.path;
        if (fd >= 0) {
            char buffer[8] = {};
            // The file holds the four bytes "data", so an eight-byte read returns 4, for the plain
            // path and the link alike.
            EXPECT_EQ(::read(fd, buffer, sizeof buffer), 4);
            ::close(fd);
        }
    }
}

// Hostile entries at a name the program chose: a FIFO, links to a victim and
// to nothing, a folder and a device. Each is refused at once for appending,
// for replacing and for locking, named in the reason, and left as it was.
TEST(ChosenNames, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
    TempRoot root;
    const std::string victim = root.path() + "/victim.txt";
    const std::string absent = root.path() + "/made-through-a-link";
    // kind is the wording expected in the reason, make creates the entry at a path and reports
    // success, and type is the lstat file type the entry must still have afterwards.
    struct Entry {
        const char* kind;
        std::function<bool(const std::string&)> make;
        mode_t type;
    };
    // Two links: one to an existing victim, to catch a write through it, and one to an absent
    // path, to catch a file being created through it.
    const std::vector<Entry> entries = {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO},
        {"a symbolic link",
         [&](const std::string& p) { return ::symlink(victim.c_str(), p.c_str()) == 0; }, S_IFLNK},
        {"a symbolic link",
         [&](const std::string& p) { return ::symlink(absent.c_str(), p.c_str()) == 0; }, S_IFLNK},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, S_IFDIR},
        {"a device",
         [](const std::string& p) {
             // mknod can be refused where device nodes may not be made; the loop below tolerates
             // that for this entry alone.
             return ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
         },
         S_IFCHR},
    };
    // Each use of a name, and the reason it gives.
    using Use = std::function<std::string(const std::string&)>;
    // Each use asserts that its call failed and returns the reason it gives: FileError::text for
    // appending and replacing, problem() for the lock.
    const std::vector<std::pair<const char*, Use>> uses = {
        {"append",
         [](const std::string& p) {
             platform::FileError error;
             EXPECT_LT(platform::openForAppending(p, error), 0);
             return error.text(p);
         }},
        {"replace",
         [](const std::string& p) {
             platform::FileError error;
             EXPECT_FALSE(platform::replaceFile(p, "new", error));
             return error.text(p);
         }},
        {"lock",
         [](const std::string& p) {
             InstanceLock lock(p);
             // Failed rather than HeldElsewhere: an entry of this kind cannot hold a lock at all.
             EXPECT_EQ(lock.acquire(), InstanceLock::Result::Failed);
             return lock.problem();
         }},
    };
    int n = 0;
    for (const Entry& e : entries) {
        for (const auto& [use, run] : uses) {
            SCOPED_TRACE(std::string(e.kind) + ", " + use);
            // A fresh name for every entry and use, so one round never sees another's leftovers;
            // five entries by three uses make n run from 1 to 15.
            const std::string path = root.path() + "/name" + std::to_string(++n);
            // The victim is rewritten each round so the check below judges that round's use alone.
            TempRoot::writeFile(victim, "keep me");
            if (!e.make(path)) {
                // Only the device may fail to be made; failing to make any other entry is a test
                // error.
                EXPECT_EQ(e.type, S_IFCHR) << "could not be made";  // containers may forbid nodes
                continue;
            }
            // For example "<root>/name1 is a FIFO, not a regular file".
            EXPECT_EQ(run(path), path + " is " + e.kind + ", not a regular file");
            struct stat st {};
            // lstat inspects a link itself rather than its target; an unchanged type proves the
            // entry was not replaced.
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, e.type);
            EXPECT_EQ(TempRoot::readFile(victim), "keep me");
            // The target of the dangling link must still not exist, so nothing was created through
            // it.
            EXPECT_NE(::access(absent.c_str(), F_OK), 0);
        }
    }
    // Nothing but the entries and the victim: no temporary file stays.
    EXPECT_EQ(QDir(QString::fromStdString(root.path()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .filter(".name")
                  .size(),
              0);
}

TEST(ChosenNames, FoldersAndFilesGetTheirModesWhateverTheUmask) {
    TempRoot root;
    // With the umask at 0, any mode the calls leave to the umask would show up as wider bits; the
    // old umask comes back before the assertions so a failure cannot leave it cleared for later
    // tests.
    const mode_t old = ::umask(0);
    const bool made = platform::makeFolders(root.path() + "/a/b");
    platform::FileError error;
    const int fd = platform::openForAppending(root.path() + "/a/b/appended", error);
    const bool replaced = platform::replaceFile(root.path() + "/a/b/replaced", "x", error);
    ::umask(old);
    ASSERT_TRUE(made);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(replaced);
    const auto modeOf = [](const std::string& path) {
        struct stat st {};
        // Keeps the permission, setuid, setgid and sticky bits; a failed stat gives 0, which
        // matches no expected mode.
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    };
    // The intermediate folder made on the way gets 0700 just as the last one does.
    EXPECT_EQ(modeOf(root.path() + "/a"), 0700u);
    EXPECT_EQ(modeOf(root.path() + "/a/b"), 0700u);
    EXPECT_EQ(modeOf(root.path() + "/a/b/appended"), 0644u);
    EXPECT_EQ(modeOf(root.path() + "/a/b/replaced"), 0644u);
    EXPECT_EQ(TempRoot::readFile(root.path() + "/a/b/replaced"), "x");
}

// Each byte outside printable ASCII becomes \x with two uppercase hex digits and a backslash is
// doubled; a two-byte UTF-8 character becomes two escapes, and the embedded NUL needs the
// length-taking string constructor.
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
    // The second argument limits how many input bytes are shown: six of six pass unchanged, seven
    // are cut to six plus "...", and the limit counts raw bytes, so two bytes give eight escaped
    // characters before the mark.
    EXPECT_EQ(platform::escapeForDisplay("abcdef", 6), "abcdef");
    EXPECT_EQ(platform::escapeForDisplay("abcdefg", 6), "abcdef...");
    EXPECT_EQ(platform::escapeForDisplay("\x01\x02\x03", 2), "\\x01\\x02...");
}

TEST(InstanceLock, OneHolderPerFolder) {
    TempRoot root;
    // The data folder must exist before the lock file can be created in it.
    ASSERT_TRUE(platform::makeFolders(platform::dataFolder()));
    EXPECT_EQ(platform::instanceLockPath(), root.path() + "/NVLLiquidValve/flowdeck.lock");

    // Locks belong to open file descriptions: two objects conflict even in
    // one process, as two instances do.
    auto first = std::make_unique<InstanceLock>(platform::instanceLockPath());
    InstanceLock second(platform::instanceLockPath());
    ASSERT_EQ(first->acquire(), InstanceLock::Result::Acquired);
    // The second object fails without taking the lock, so held() stays false.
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
    // Passes only if the child exited normally and with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Once the first instance is gone the lock is free again.
    first.reset();
    EXPECT_EQ(second.acquire(), InstanceLock::Result::Acquired);
    EXPECT_TRUE(second.held());
}

TEST(InstanceLock, ALockFileThatCannotBeMadeIsAFailureNotAHolder) {
    TempRoot root;
    // The parent folders do not exist, so the lock file cannot be made; acquire reports Failed
    // with a nonzero error() instead of a holder.
    InstanceLock lock(root.path() + "/no/such/folder/flowdeck.lock");
    EXPECT_EQ(lock.acquire(), InstanceLock::Result::Failed);
    EXPECT_NE(lock.error(), 0);
    EXPECT_FALSE(lock.held());
}

}  // namespace
