// Settings files read for a download, the compare list with its identity
// words, and the names files and backups are saved under.
#include "settings/settings_file_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "settings/download_plan.h"
#include "settings/register_map.h"
#include "tests/support/temp_root.h"

namespace {

using settings::SettingsImage;
using testsupport::TempRoot;

// Builds count copies of value, each followed by a blank, for example numbers(3) gives "7 7 7 ".
std::string numbers(int count, int value = 7) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        text += std::to_string(value) + ' ';
    }
    return text;
}

// Each case writes a file, reads it with readCheckedSettingsFile and judges it for a 76-word
// valve. The refusal must hold both the expected reason and the file's path.
TEST(SettingsFileCheck, RefusesWhatCannotGoIntoAValveWithTheReason) {
    TempRoot root;
    const std::string path = root.path() + "/valve.dat";
    struct Case {
        const char* what;
        std::string text;  // written to the file; "<folder>" makes a folder of it
        const char* reason;
    };
    // The reasons cover an open failure, a non-file entry, the first token that is not a whole
    // number (with the count read before it), too few or no numbers, a value outside its word's
    // range, a minus sign on an unsigned word, and more numbers than the largest valve (121 of
    // 120).
    const Case cases[] = {
        {"missing", "<missing>", "could not be opened: No such file or directory"},
        {"a folder", "<folder>", "is not a regular file"},
        {"text", "1 2 abc 4", "not a whole number (\"abc\" after 2 numbers)"},
        {"a plus sign", "1 +2", "not a whole number (\"+2\" after 1 number)"},
        {"a decimal point", numbers(10) + "1.5", "(\"1.5\" after 10 numbers)"},
        {"control bytes shown escaped", "1 \x01x", "\"\\x01x\""},
        {"too few", numbers(75), "holds 75 numbers; this valve has 76 settings words"},
        {"empty", "", "holds no numbers, so it is no settings file"},
        {"blanks only", " \n\t ", "holds no numbers, so it is no settings file"},
        {"out of range", "0 70000 " + numbers(74), "LVDT Offset (register 101) is 70000, outside"},
        {"huge", "0 99999999999999999999 " + numbers(74), "is 99999999999999999999, outside"},
        {"minus on an unsigned word", "-1 " + numbers(75), "LVDT Gain (register 100) is -1"},
        {"more than any valve", numbers(121), "more than 120 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, whether a file or a folder, so each case starts with
        // nothing at the path.
        std::remove(path.c_str());
        ::rmdir(path.c_str());
        // The markers "<folder>" and "<missing>" stand for a folder and for no entry at all; any
        // other text is written as the file's contents.
        if (c.text == "<folder>") {
            ::mkdir(path.c_str(), 0755);
        } else if (c.text != "<missing>") {
            TempRoot::writeFile(path, c.text);
        }
        const auto file = settings::readCheckedSettingsFile(path);
        const std::string refusal = file.refusalFor(76);
        EXPECT_NE(refusal.find(c.reason), std::string::npos) << refusal;
        EXPECT_NE(refusal.find(path), std::string::npos) << "the reason names the file";
    }
}

// Word layout: 26 sevens (words 0 to 25), 65535 at word 26, -1 at word 27, four sevens (28 to 31),
// -5 at word 32 and 87 nines (33 to 119), for 120 numbers in all.
TEST(SettingsFileCheck, TakesWordsByKindAndAsksAboutALongerFile) {
    // A signed word as read from a valve (65535) and as typed (-1); a word
    // that takes a minus sign; anything blank-separated.
    std::string text = numbers(26) + "65535\n-1\t" + numbers(4) + "-5 " + numbers(87, 9);
    const auto file = settings::checkSettingsText(text, "x.dat");
    ASSERT_TRUE(file.readable()) << file.refusal;
    EXPECT_EQ(file.wordsInFile, 120);
    // Both a signed word's read pattern (65535) and its typed value (-1) are taken, and so is a
    // minus on lightoff.
    EXPECT_EQ(file.image[26], 65535);
    EXPECT_EQ(file.image[27], -1);
    EXPECT_EQ(file.image[settings::word::kLightOff], -5);
    EXPECT_EQ(file.image[119], 9);

    // A file longer than the valve is not refused. longerThan reports it, and the caller asks
    // whether to download only the first words.
    EXPECT_TRUE(file.refusalFor(120).empty());
    EXPECT_FALSE(file.longerThan(120));
    EXPECT_TRUE(file.refusalFor(76).empty());
    EXPECT_TRUE(file.longerThan(76));
    EXPECT_EQ(file.longerQuestion(76),
              "x.dat holds 120 numbers; this valve has 76 settings words.\nDownload only the "
              "first 76?");
}

// ".dat" is added only when the last name part has no extension. A trailing dot counts as an
// extension, but a leading dot does not.
TEST(SettingsFileCheck, NamesOfSavedFiles) {
    const std::pair<std::string, std::string> cases[] = {
        {"/data/valve", "/data/valve.dat"},
        {"/data.old/valve", "/data.old/valve.dat"},  // a dot in a folder does not count
        {"/data/valve.txt", "/data/valve.txt"},
        {"/data/valve.", "/data/valve."},
        {"/data/.valve", "/data/.valve.dat"},  // a hidden name has no extension
        {"valve", "valve.dat"},
    };
    for (const auto& [chosen, saved] : cases) {
        EXPECT_EQ(settings::withSettingsExtension(chosen), saved) << chosen;
    }
    // The backup name is built from the serial and a zero-padded date and time, with the seconds
    // in the time part.
    EXPECT_EQ(settings::backupFileName(22017, 2009, 7, 30, 14, 5, 9),
              "SN22017_2009-07-30_140509.dat");
}

// The file differs from the valve in serial, address, max flow, offset1 (only in form), word 76
// and word 100. Only max flow may become a change for an 81-word valve.
TEST(DownloadPlan, ListsWhatChangesAndKeepsTheIdentityWords) {
    SettingsImage valve{};
    valve[settings::word::kSerialNumber] = 22017;
    valve[settings::word::kModbusAddress] = 1;
    valve[settings::word::kMaxFlow] = 4000;
    valve[settings::word::kOffset1] = 65535;  // -1 as read
    valve[settings::word::kSaveDataCommand] = 0;
    SettingsImage file = valve;
    file[settings::word::kSerialNumber] = 12345;
    file[settings::word::kModbusAddress] = 7;
    file[settings::word::kMaxFlow] = 3500;
    file[settings::word::kOffset1] = -1;  // the same setting, typed
    file[settings::word::kSaveDataCommand] = 4660;
    file[100] = 5;  // a word a 81-word valve does not have

    // With the last argument false, the serial stays in kept. Offset1 as 65535 and as -1 is the
    // same setting, so it is no change. Word 76 is not listed, and word 100 lies beyond 81 words.
    const auto plan = settings::planDownload(valve, file, 81, false);
    ASSERT_EQ(plan.changes.size(), 1u);
    EXPECT_EQ(settings::describeChange(plan.changes[0]),
              "Maximum Flow (register 117): 4000 -> 3500");
    ASSERT_EQ(plan.kept.size(), 2u);
    EXPECT_EQ(plan.kept[0],
              "Serial Number (register 119): 22017 -> 12345 not taken: the valve keeps its own "
              "serial number.");
    EXPECT_NE(plan.kept[1].find("never changes the valve's address"), std::string::npos);
    // runWords gives just the changes to send. restoreWords gives the valve's old values for the
    // chosen words, here 4000 for max flow.
    const auto words = plan.runWords();
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].value, 3500);
    EXPECT_EQ(plan.restoreWords({settings::word::kMaxFlow})[0].value, 4000);

    // With the last argument true, the serial joins the changes in word order (17 before 19),
    // while the address still stays kept.
    const auto withSerial = settings::planDownload(valve, file, 81, true);
    ASSERT_EQ(withSerial.changes.size(), 2u);
    EXPECT_EQ(withSerial.changes[0].word, settings::word::kMaxFlow);
    EXPECT_EQ(withSerial.changes[1].word, settings::word::kSerialNumber);
    EXPECT_EQ(withSerial.kept.size(), 1u) << "the address, never";

    EXPECT_TRUE(settings::planDownload(valve, valve, 120, true).nothingToWrite());

    // Read back: what was sent against what the valve holds.
    SettingsImage back = valve;
    back[settings::word::kMaxFlow] = 3500;
    // readBackDifferences pairs each sent word with what the read-back image holds. The list is
    // empty when they match, and the second of each pair is the value read.
    EXPECT_TRUE(settings::readBackDifferences(words, back).empty());
    back[settings::word::kMaxFlow] = 3499;
    const auto differences = settings::readBackDifferences(words, back);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].second, 3499);
}

}  // namespace
