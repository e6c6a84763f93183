/*
 * Checks the settings file. saveSettings writes one word per settings register, and loadSettings
 * returns them as a map from register number (starting at 100) to value, or nothing when the file
 * cannot be read. Hand-edited lines that are not a register in the block followed by one 16-bit
 * value are skipped. A Controller built on a store file ignores a stored address of 0.
 */
#include "sim/settings_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sim/controller.h"
#include "tests/support/temp_root.h"

namespace {

TEST(SettingsStore, SavesAndLoadsEveryWord) {
    testsupport::TempRoot root;
    const std::string path = root.path() + "/valve.txt";
    std::vector<std::uint16_t> words(81);
    for (std::size_t k = 0; k < words.size(); ++k) {
        // k * 809 stays under 65536 for every k up to 80 (80 * 809 = 64720), and word 5 is then
        // set to the top value.
        words[k] = static_cast<std::uint16_t>(k * 809);
    }
    words[5] = 65535;
    ASSERT_TRUE(sim::saveSettings(path, words));
    const auto loaded = sim::loadSettings(path);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), words.size());
    for (std::size_t k = 0; k < words.size(); ++k) {
        // Word k comes back under register 100 + k.
        EXPECT_EQ(loaded->at(100 + static_cast<int>(k)), words[k]);
    }
    // A save into a missing folder returns false, and a missing file loads as an empty optional.
    EXPECT_FALSE(sim::saveSettings(root.path() + "/no/such/folder/valve.txt", words));
    EXPECT_FALSE(sim::loadSettings(root.path() + "/absent.txt"));
}

TEST(SettingsStore, SkipsLinesThatAreNotASettingAndItsValue) {
    testsupport::TempRoot root;
    const std::string path = root.path() + "/edited.txt";
    testsupport::TempRoot::writeFile(path,
                                     "# edited by hand\n"
                                     "117 2500\n"
                                     "118 -5\n"     // negative
                                     "119 70000\n"  // too large
                                     "99 1\n"       // before the block
                                     "220 1\n"      // after it
                                     "121 12 13\n"  // extra field
                                     "122 abc\n"
                                     "\n"
                                     "123 42");  // no line end
    const auto loaded = sim::loadSettings(path);
    ASSERT_TRUE(loaded);
    // Only the two well-formed lines survive, including the last one, which has no line end.
    EXPECT_EQ(*loaded, (std::map<int, std::uint16_t>{{117, 2500}, {123, 42}}));
}

TEST(SettingsStore, StoredAddressTheLineCannotCarryFallsBackToTheDefault) {
    testsupport::TempRoot root;
    const std::string path = root.path() + "/valve.txt";
    testsupport::TempRoot::writeFile(path, "120 0\n119 777\n");
    sim::ControllerOptions options;
    options.storePath = path;
    const sim::Controller controller(options);
    EXPECT_EQ(controller.address(), 1);
    // Register 119 keeps the stored 777 while register 120 holds the default address 1.
    EXPECT_EQ(controller.read(119, 2).words, (std::vector<std::uint16_t>{777, 1}));
}

}  // namespace
