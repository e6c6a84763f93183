#include "settings/write_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_root.h"

namespace {

using testsupport::TempRoot;

settings::JournalEntry entry(int reg, int sent, const std::string& result) {
    settings::JournalEntry e;
    e.when = 1248962700;
    e.tool = "Calibration Data";
    e.reg = reg;
    e.name = "max_flow";
    e.before = 2400;
    e.sent = sent;
    e.result = result;
    return e;
}

TEST(WriteJournal, OneHeaderThenOneFlushedLinePerAttempt) {
    setenv("TZ", "UTC", 1);
    tzset();
    TempRoot root;
    const std::string folder = root.path() + "/NVLLiquidValve/journal";
    std::string error;
    {
        settings::WriteJournal journal(folder);
        ASSERT_TRUE(journal.open(22017, error)) << error;
        ASSERT_TRUE(journal.append(entry(117, 2500, "confirmed"), error));
        // Written through to the file at once, before the journal closes.
        EXPECT_NE(TempRoot::readFile(journal.pathFor(22017)).find("2500"), std::string::npos);
    }
    settings::WriteJournal again(folder);
    ASSERT_TRUE(again.open(22017, error));
    auto store = entry(176, 0x1234, "refused by the controller (exception 04, device failure)");
    store.name = "save_data_command";
    store.before.reset();
    store.store = true;
    ASSERT_TRUE(again.append(store, error));
    EXPECT_EQ(TempRoot::readFile(folder + "/SN22017.csv"),
              "time,tool,register,name,value before,value sent,result,command\n"
              "2009-07-30T14:05:00+00:00,Calibration Data,117,max_flow,2400,2500,confirmed,\n"
              "2009-07-30T14:05:00+00:00,Calibration Data,176,save_data_command,,4660,"
              "\"refused by the controller (exception 04, device failure)\",store\n");
}

TEST(WriteJournal, SaysWhyWhenItCannotBeWritten) {
    TempRoot root;
    std::string error;
    // A file where the folder should be.
    TempRoot::writeFile(root.path() + "/journal", "x");
    settings::WriteJournal blocked(root.path() + "/journal");
    EXPECT_FALSE(blocked.open(1, error));
    EXPECT_NE(error.find("journal"), std::string::npos);

    // A folder where the file should be.
    ::mkdir((root.path() + "/j").c_str(), 0755);
    ::mkdir((root.path() + "/j/SN5.csv").c_str(), 0755);
    settings::WriteJournal folderInstead(root.path() + "/j");
    error.clear();
    EXPECT_FALSE(folderInstead.open(5, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(folderInstead.append(entry(117, 1, "confirmed"), error));
}

}  // namespace
