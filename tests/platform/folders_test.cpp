/*
 * Checks where the program's folders lie and that they can be made. programFilesFolder is
 * FLOWDECK_ROOT when set, else XDG_DATA_HOME without its trailing slash, else HOME plus
 * /.local/share; the data, port-link and settings paths are built beneath it. createProgramFolders
 * makes the folders with their parents and still succeeds when they already exist.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/temp_root.h"

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(ProgramFolders, FollowTheEnvironment) {
    testsupport::TempRoot root;
    EXPECT_EQ(platform::programFilesFolder(), root.path());
    EXPECT_EQ(platform::dataFolder(), root.path() + "/NVLLiquidValve/");
    EXPECT_EQ(platform::portLinkFolder(), root.path() + "/NVLLiquidValve/ports/");
    EXPECT_EQ(platform::settingsWorkingCopyPath(),
              root.path() + "/NVL Programs/NVL Liquid Flowdeck/CalibData.dat");

    ::unsetenv("FLOWDECK_ROOT");
    ::setenv("XDG_DATA_HOME", "/tmp/xdg-elsewhere/", 1);
    EXPECT_EQ(platform::programFilesFolder(), "/tmp/xdg-elsewhere");
    ::unsetenv("XDG_DATA_HOME");
    // HOME is saved for restoring: these variables are process-wide, and the last line points
    // FLOWDECK_ROOT back at the temporary root for any code that still runs under it.
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", "/home/tech", 1);
    EXPECT_EQ(platform::programFilesFolder(), "/home/tech/.local/share");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("FLOWDECK_ROOT", root.path().c_str(), 1);
}

TEST(ProgramFolders, AreCreatedWithTheirParents) {
    testsupport::TempRoot root;
    ASSERT_TRUE(platform::createProgramFolders());
    EXPECT_TRUE(isFolder(root.path() + "/NVLLiquidValve"));
    EXPECT_TRUE(isFolder(root.path() + "/NVL Programs/NVL Liquid Flowdeck"));
    EXPECT_TRUE(isFolder(platform::settingsFilesFolder())) << "the file dialogs open in it";
    EXPECT_TRUE(platform::createProgramFolders()) << "existing folders are fine";
}

}  // namespace
