// The write journal is written ahead of the wire: a sending line on the disk
// before a request goes out, an outcome line after, never a torn line, and
// one reader that pairs them (and reads the older one-line form).
#include "settings/write_journal.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "settings/journal_reader.h"
#include "tests/support/temp_root.h"

namespace {

using settings::JournalEntry;
using settings::WriteJournal;
using settings::WriteOutcome;
using testsupport::TempRoot;

constexpr std::time_t kWhen = 1248962700;  // 2009-07-30T14:05:00Z

JournalEntry entry(int reg, int sent, std::optional<std::int32_t> before = 2400) {
    JournalEntry e;
    e.when = kWhen;
    e.tool = "Calibration Data";
    e.reg = reg;
    e.name = "max_flow";
    e.before = before;
    e.sent = sent;
    return e;
}

class UtcZone : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override {
        unsetenv("TZ");
        tzset();
    }
};

using WriteJournalTest = UtcZone;

TEST_F(WriteJournalTest, ASendingLineBeforeTheWireAndAnOutcomeLineAfter) {
    TempRoot root;
    const std::string folder = root.path() + "/NVLLiquidValve/journal";
    std::string error;
    {
        WriteJournal journal(folder);
        ASSERT_TRUE(journal.open(22017, error)) << error;
        const auto sent = journal.sending(entry(117, 2500), error);
        ASSERT_TRUE(sent) << error;
        EXPECT_EQ(*sent, 1);
        // On the disk before the request may go out.
        EXPECT_NE(TempRoot::readFile(journal.pathFor(22017)).find(",sending,,1,sending"),
                  std::string::npos);
        ASSERT_TRUE(journal.decided(*sent, WriteOutcome::Confirmed, "confirmed", kWhen + 1, error));
    }
    // Another writer (a later run) goes on numbering where the file ends.
    WriteJournal again(folder);
    ASSERT_TRUE(again.open(22017, error));
    JournalEntry store = entry(176, 0x1234, std::nullopt);
    store.name = "save_data_command";
    store.store = true;
    const auto stored = again.sending(store, error);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, 2);
    ASSERT_TRUE(again.decided(*stored, WriteOutcome::Refused,
                              "refused by the controller (exception 04, device failure)", kWhen + 2,
                              error));
    EXPECT_EQ(
        TempRoot::readFile(folder + "/SN22017.csv"),
        "time,tool,register,name,value before,value sent,result,command,entry,line\n"
        "2009-07-30T14:05:00+00:00,Calibration Data,117,max_flow,2400,2500,sending,,1,sending\n"
        "2009-07-30T14:05:01+00:00,Calibration Data,117,max_flow,2400,2500,confirmed,,1,confirmed\n"
        "2009-07-30T14:05:00+00:00,Calibration Data,176,save_data_command,unknown,4660,sending,"
        "store,2,sending\n"
        "2009-07-30T14:05:02+00:00,Calibration Data,176,save_data_command,unknown,4660,"
        "\"refused by the controller (exception 04, device failure)\",store,2,refused\n");
    struct stat st {};
    ASSERT_EQ(::stat((folder + "/SN22017.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(WriteJournalTest, AValueLeftInDoubtIsUnknownBeforeTheNextWrite) {
    TempRoot root;
    WriteJournal journal(root.path() + "/journal");
    std::string error;
    ASSERT_TRUE(journal.open(7, error));
    struct Step {
        int reg;
        std::int32_t sent;
        std::optional<std::int32_t> callerBefore;  // what the caller's image holds
        WriteOutcome outcome;
        std::optional<std::int32_t> recorded;  // what the sending line says
    };
    const Step steps[] = {
        {117, 2500, 2400, WriteOutcome::NoReply, 2400},
        {117, 2500, 2400, WriteOutcome::Refused, std::nullopt},    // in doubt since the silence
        {117, 2500, 2400, WriteOutcome::Confirmed, std::nullopt},  // a refusal changed nothing
        {117, 2600, 2500, WriteOutcome::Late, 2500},         // confirmed since: the caller knows
        {117, 2700, 2500, WriteOutcome::Unconfirmed, 2600},  // the late echo put 2600 in
        {117, 2800, 2500, WriteOutcome::Confirmed, std::nullopt},
        {118, 11, 10, WriteOutcome::Confirmed, 10},  // another register is not touched
        {117, 2900, 2800, WriteOutcome::Confirmed, 2800},
    };
    for (const Step& step : steps) {
        const auto number = journal.sending(entry(step.reg, step.sent, step.callerBefore), error);
        ASSERT_TRUE(number) << error;
        ASSERT_TRUE(journal.decided(*number, step.outcome, "x", kWhen, error));
        const auto reading = settings::readJournal(journal.pathFor(7));
        ASSERT_FALSE(reading.records.empty());
        EXPECT_EQ(reading.records.back().before, step.recorded) << "entry " << *number;
    }
}

TEST_F(WriteJournalTest, ALineIsWholeOrNotThereAtAll) {
    TempRoot root;
    WriteJournal journal(root.path() + "/journal");
    std::string error;
    ASSERT_TRUE(journal.open(7, error));
    const std::string path = journal.pathFor(7);
    ASSERT_TRUE(journal.sending(entry(117, 2500), error));

    // A disk that fills up in the middle of a line (the write takes half of
    // it), and one that takes nothing.
    for (const bool half : {true, false}) {
        journal.setWriteCall([half](int fd, const void* bytes, std::size_t count) -> ssize_t {
            if (!half) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, bytes, count / 2);
        });
        const std::string before = TempRoot::readFile(path);
        error.clear();
        EXPECT_FALSE(journal.sending(entry(118, 1), error)) << "nothing may be sent";
        EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
        EXPECT_EQ(TempRoot::readFile(path), before) << "cut back to the last whole line";
    }
    journal.setWriteCall(::write);

    // A writer that died in the middle of a line left it torn; the next
    // append cuts it off instead of gluing its own line onto it.
    {
        const std::string torn = TempRoot::readFile(path) + "2009-07-30T14:05:00+00:00,Calib";
        TempRoot::writeFile(path, torn);
    }
    const auto next = journal.sending(entry(119, 3), error);
    ASSERT_TRUE(next) << error;
    const auto reading = settings::readJournal(path);
    EXPECT_EQ(reading.skippedLines, 0);
    ASSERT_EQ(reading.records.size(), 2u);
    EXPECT_EQ(reading.records[1].reg, 119);
    EXPECT_EQ(reading.records[1].entry, *next);
    EXPECT_EQ(TempRoot::readFile(path).back(), '\n');
}

// A real full disk: a small tmpfs filled up, then writes until the journal
// refuses. Needs root to mount; skipped (visibly) elsewhere.
TEST_F(WriteJournalTest, AFullDiskNeverLeavesATornLine) {
    TempRoot root;
    const std::string mountPoint = root.path() + "/small";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0700), 0);
    if (::mount("flowdeck-test", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno) << ")";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint};

    WriteJournal journal(mountPoint + "/journal");
    std::string error;
    ASSERT_TRUE(journal.open(7, error)) << error;
    // Most of the room taken by something else.
    TempRoot::writeFile(mountPoint + "/ballast", std::string(56 * 1024, 'x'));
    int journalled = 0;
    for (int i = 0; i < 1000; ++i) {
        JournalEntry e = entry(117, i);
        e.tool = std::string(200, 't');  // long lines, so one of them meets the end
        const auto number = journal.sending(e, error);
        if (!number) {
            break;
        }
        ++journalled;
        if (!journal.decided(*number, WriteOutcome::Confirmed, "confirmed", kWhen, error)) {
            break;
        }
    }
    EXPECT_FALSE(error.empty()) << "the disk never filled";
    const std::string text = TempRoot::readFile(journal.pathFor(7));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    const auto reading = settings::readJournal(journal.pathFor(7));
    EXPECT_EQ(reading.skippedLines, 0);
    EXPECT_EQ(static_cast<int>(reading.records.size()), journalled);
}

TEST(WriteJournal, SaysWhyWhenItCannotBeWritten) {
    TempRoot root;
    std::string error;
    // A file where the folder should be.
    TempRoot::writeFile(root.path() + "/journal", "x");
    WriteJournal blocked(root.path() + "/journal");
    EXPECT_FALSE(blocked.open(1, error));
    EXPECT_NE(error.find("journal"), std::string::npos);
    EXPECT_FALSE(blocked.sending(entry(117, 1), error));

    // A FIFO, a link to a victim or a folder at the journal's name: refused
    // at once, named, and left as it was.
    const std::string folder = root.path() + "/j";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string victim = root.path() + "/victim.txt";
    TempRoot::writeFile(victim, "keep me");
    ASSERT_EQ(::mkfifo(settings::journalPath(folder, 1).c_str(), 0600), 0);
    ASSERT_EQ(::symlink(victim.c_str(), settings::journalPath(folder, 2).c_str()), 0);
    ASSERT_EQ(::mkdir(settings::journalPath(folder, 3).c_str(), 0700), 0);
    const char* kinds[] = {"a FIFO", "a symbolic link", "a folder"};
    for (int serial = 1; serial <= 3; ++serial) {
        WriteJournal journal(folder);
        error.clear();
        EXPECT_FALSE(journal.open(serial, error));
        EXPECT_EQ(error, "The write journal " + settings::journalPath(folder, serial) + " is " +
                             kinds[serial - 1] + ", not a regular file.");
    }
    EXPECT_EQ(TempRoot::readFile(victim), "keep me");
}

}  // namespace
