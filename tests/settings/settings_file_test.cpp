/*
 * Checks writing and reading of plain-text settings files: the exact text format, partial reads, a
 * failed write that leaves the old file whole, refusal of entries that are not regular files and a
 * fixed file mode. The failed-write and hostile-entry cases show that a write goes through a
 * temporary file that leaves nothing behind on failure. Reading returns the number of words taken,
 * or -1 when the file cannot be used.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <vector>

#include "tests/support/temp_root.h"

namespace {

using settings::SettingsImage;
using testsupport::TempRoot;

// Every word is written in decimal followed by one blank, negatives and 65535 as they are held, so
// four words give "1200 0 -3 65535 ".
TEST(SettingsFile, WritesEachWordFollowedByOneBlank) {
    TempRoot root;
    const std::string path = root.path() + "/CalibData.dat";
    SettingsImage image{};
    image[0] = 1200;
    image[1] = 0;
    image[2] = -3;
    image[3] = 65535;
    ASSERT_TRUE(settings::writeSettingsFile(path, image, 4));
    EXPECT_EQ(TempRoot::readFile(path), "1200 0 -3 65535 ");

    // Rewriting truncates: a shorter block leaves nothing of the longer one.
    ASSERT_TRUE(settings::writeSettingsFile(path, image, 2));
    EXPECT_EQ(TempRoot::readFile(path), "1200 0 ");
}

// The return value is the number of words read. Reading stops at count, at the first token that is
// not a number, or at the end of the file. Words not read keep their earlier value, shown here by
// the fill of 9.
TEST(SettingsFile, ReadsUpToCountAndKeepsTheRest) {
    TempRoot root;
    const std::string path = root.path() + "/settings.dat";
    struct Case {
        std::string text;
        int count;
        int read;
        std::array<std::int32_t, 4> words;  // first four words afterwards
    };
    const Case cases[] = {
        {"1 2 3 4 ", 4, 4, {1, 2, 3, 4}},  {"1 2 3 4 5 6", 3, 3, {1, 2, 3, 9}},  // stops at count
        {"1\n-2\t3", 4, 3, {1, -2, 3, 9}},  // any whitespace; a short file
        {"1 x 3 4", 4, 1, {1, 9, 9, 9}},    // stops at text
        {"", 4, 0, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        SettingsImage image;
        image.fill(9);
        TempRoot::writeFile(path, c.text);
        EXPECT_EQ(settings::readSettingsFile(path, image, c.count), c.read) << c.text;
        EXPECT_EQ((std::array<std::int32_t, 4>{image[0], image[1], image[2], image[3]}), c.words)
            << c.text;
    }
    SettingsImage image{};
    // A file that cannot be opened gives -1, not 0, so a missing file differs from an empty one.
    EXPECT_EQ(settings::readSettingsFile(root.path() + "/missing.dat", image, 76), -1);
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    TempRoot root;
    SettingsImage image{};
    image[0] = 7;
    // A folder that does not exist makes the write fail and return false.
    EXPECT_FALSE(settings::writeSettingsFile(root.path() + "/no/such/dir/CalibData.dat", image, 1));
    const std::string path = root.path() + "/CalibData.dat";
    ASSERT_TRUE(settings::writeSettingsFile(path, image, 1));
    // A file-size limit of one byte makes the write fail half-way, as a
    // full disk does.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes going past the size limit fail the write call instead of ending the
    // process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    tiny.rlim_cur = 1;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    image[0] = 12345;
    std::string error;
    const bool written = settings::writeSettingsFile(path, image, 1, error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    // The earlier contents survive, so the new text was never written over the real file.
    EXPECT_EQ(TempRoot::readFile(path), "7 ");
    EXPECT_EQ(QDir(QString::fromStdString(root.path()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"CalibData.dat"})
        << "no temporary file is left behind";
}

// What can be put at the working copy's name (or at the name its temporary
// file once had) is refused, never waited on, never written through and never
// replaced; the victim a link points to is left as it was.
TEST(SettingsFile, HostileEntriesAtItsNames) {
    // Each hostile entry is placed both at the working name and at that name plus ".new", in a
    // fresh folder each time.
    TempRoot root;
    const std::string victim = root.path() + "/victim.txt";
    const std::string absent = root.path() + "/created-through-a-link";
    const std::string folder = root.path() + "/settings";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string path = folder + "/CalibData.dat";
    struct Entry {
        const char* what;
        std::function<bool(const std::string&)> make;
        mode_t type;
    };
    const std::vector<Entry> entries = {
        {"a FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, S_IFIFO},
        {"a link to a victim",
         [&](const std::string& p) { return ::symlink(victim.c_str(), p.c_str()) == 0; }, S_IFLNK},
        {"a link to nothing",
         [&](const std::string& p) { return ::symlink(absent.c_str(), p.c_str()) == 0; }, S_IFLNK},
        {"a folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, S_IFDIR},
        {"a device",
         [](const std::string& p) {
             return ::mknod(p.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
         },
         S_IFCHR},
    };
    SettingsImage image{};
    image[0] = 4321;
    for (const Entry& e : entries) {
        // At ".new" the write must still succeed, so the temporary file does not use that fixed
        // name.
        for (const std::string& name : {path, path + ".new"}) {
            SCOPED_TRACE(std::string(e.what) + " at " + name);
            TempRoot::writeFile(victim, "keep me");
            // Only a device node may fail to be made; any other failure is a test failure.
            if (!e.make(name)) {
                // Containers may forbid device nodes; everything else must work.
                EXPECT_EQ(e.type, S_IFCHR) << "could not be made: " << std::strerror(errno);
                continue;
            }
            std::string error;
            const bool written = settings::writeSettingsFile(path, image, 1, error);
            SettingsImage read{};
            const int words = settings::readSettingsFile(path, read, 1);
            // At the working name, writing is refused with "not a regular file", and reading
            // refuses too by returning -1.
            if (name == path) {
                EXPECT_FALSE(written);
                EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
                EXPECT_EQ(words, -1);
            } else {
                // The temporary file has a name no one can foresee.
                EXPECT_TRUE(written) << error;
                EXPECT_EQ(words, 1);
                EXPECT_EQ(read[0], 4321);
            }
            struct stat st {};
            // lstat looks at the entry itself, not at a link's target, so the type check shows
            // that the entry was not replaced.
            ASSERT_EQ(::lstat(name.c_str(), &st), 0) << "left in place";
            EXPECT_EQ(st.st_mode & S_IFMT, e.type);
            EXPECT_EQ(TempRoot::readFile(victim), "keep me");
            // A link to nothing must not have led the write to create its target.
            EXPECT_NE(::access(absent.c_str(), F_OK), 0);
            // Removing and recreating the folder gives the next case an empty folder.
            QDir(QString::fromStdString(folder)).removeRecursively();
            ::mkdir(folder.c_str(), 0700);
        }
    }
}

// With the umask set to 0, the file's mode would show any extra bits the writer asked for. Exactly
// 0644 is expected, whatever the umask.
TEST(SettingsFile, ItsModeIsTheSameWhateverTheUmask) {
    TempRoot root;
    const mode_t old = ::umask(0);
    SettingsImage image{};
    const bool written = settings::writeSettingsFile(root.path() + "/CalibData.dat", image, 3);
    ::umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat((root.path() + "/CalibData.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

}  // namespace
