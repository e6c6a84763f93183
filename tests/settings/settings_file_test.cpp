#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_root.h"

namespace {

using settings::SettingsImage;
using testsupport::TempRoot;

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
    EXPECT_EQ(settings::readSettingsFile(root.path() + "/missing.dat", image, 76), -1);
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    TempRoot root;
    SettingsImage image{};
    image[0] = 7;
    EXPECT_FALSE(settings::writeSettingsFile(root.path() + "/no/such/dir/CalibData.dat", image, 1));
    const std::string path = root.path() + "/CalibData.dat";
    ASSERT_TRUE(settings::writeSettingsFile(path, image, 1));
    // A directory where the temporary file should go makes the write fail.
    ASSERT_EQ(::mkdir((path + ".new").c_str(), 0700), 0);
    image[0] = 8;
    EXPECT_FALSE(settings::writeSettingsFile(path, image, 1));
    EXPECT_EQ(TempRoot::readFile(path), "7 ");
}

}  // namespace
