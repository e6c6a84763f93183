// Reading a journal back: sending and outcome lines paired into attempts,
// older one-line records read as they are, torn and malformed lines skipped
// and counted, and incremental reading from where the last one ended.
#include "settings/journal_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_root.h"

namespace {

using settings::JournalReading;
using settings::WriteOutcome;
using testsupport::TempRoot;

constexpr std::time_t k1405 = 1248962700;  // 2009-07-30T14:05:00Z

// The older form has eight columns, and each line is a whole attempt with its final result. A
// quoted result may contain commas. "store" in the command column marks the store command.
const std::string kLegacy =
    "time,tool,register,name,value before,value sent,result,command\n"
    "2009-07-30T16:05:00+02:00,Calibration Data,117,max_flow,2400,2500,confirmed,\n"
    "2009-07-30T14:05:01+00:00,Download Valve Settings,127,pcd_offset,,65436,"
    "\"refused by the controller (exception 03, illegal data value)\",\n"
    "2009-07-30T14:05:02+00:00,flowdeck-probe,118,min_flow,10,11,no reply within 1000 ms,\n"
    "2009-07-30T14:05:03+00:00,flowdeck-settings,176,save_data_command,,4660,confirmed,store\n";

// The newer form adds an entry number and a line word. Each attempt is a "sending" line followed
// by outcome lines with the same entry. "unknown" as the value before reads as no value. Entry 2
// has a "no reply" and then a "late" line, and entry 3 has only its sending line.
const std::string kAhead =
    "time,tool,register,name,value before,value sent,result,command,entry,line\n"
    "2009-07-30T14:05:10+00:00,Calibration Data,117,max_flow,2500,2600,sending,,1,sending\n"
    "2009-07-30T14:05:11+00:00,Calibration Data,117,max_flow,2500,2600,confirmed,,1,confirmed\n"
    "2009-07-30T14:05:12+00:00,Calibration Data,118,min_flow,unknown,12,sending,,2,sending\n"
    "2009-07-30T14:05:13+00:00,Calibration Data,118,min_flow,unknown,12,no reply within 1000 "
    "ms,,2,no reply\n"
    "2009-07-30T14:05:20+00:00,Calibration Data,118,min_flow,unknown,12,echo after the time "
    "limit,,2,late\n"
    "2009-07-30T14:05:30+00:00,flowdeck-probe,176,save_data_command,unknown,4660,sending,store,"
    "3,sending\n";

TEST(JournalReader, PairsTheLinesOfEachAttemptAndReadsTheOlderForm) {
    // The older form, then lines written ahead, in one file.
    const std::string text = kLegacy + kAhead;
    // Every line here ends in a newline, so the reading ends at the very end of the text. Each
    // outcome's sending line is in the same text, so no outcome is left over for earlier readings.
    const JournalReading reading = settings::readJournalText(text);
    EXPECT_EQ(reading.skippedLines, 0);
    EXPECT_EQ(reading.endOffset, text.size());
    EXPECT_TRUE(reading.earlierOutcomes.empty());
    struct Expected {
        std::int64_t entry;
        int reg;
        std::optional<std::int32_t> before;
        std::int32_t value;
        bool store;
        WriteOutcome outcome;
        std::string text;
        std::time_t sent;
        std::optional<std::time_t> decided;
    };
    // Times are compared as instants: "16:05:00+02:00" is the same moment as k1405. An older-form
    // line gives entry 0, with sent and decided both equal to its own time. In the newer form,
    // sent comes from the sending line and decided from the last outcome line. For entry 2, that
    // is +12 and +20.
    const std::vector<Expected> expected = {
        {0, 117, 2400, 2500, false, WriteOutcome::Confirmed, "confirmed", k1405, k1405},
        {0, 127, std::nullopt, 65436, false, WriteOutcome::Refused,
         "refused by the controller (exception 03, illegal data value)", k1405 + 1, k1405 + 1},
        {0, 118, 10, 11, false, WriteOutcome::NoReply, "no reply within 1000 ms", k1405 + 2,
         k1405 + 2},
        {0, 176, std::nullopt, 4660, true, WriteOutcome::Confirmed, "confirmed", k1405 + 3,
         k1405 + 3},
        {1, 117, 2500, 2600, false, WriteOutcome::Confirmed, "confirmed", k1405 + 10, k1405 + 11},
        // The late echo replaces the "no reply" that came before it.
        {2, 118, std::nullopt, 12, false, WriteOutcome::Late, "echo after the time limit",
         k1405 + 12, k1405 + 20},
        // Sent, and then nothing: the program ended with the write under way.
        {3, 176, std::nullopt, 4660, true, WriteOutcome::Unknown, "outcome unknown (interrupted)",
         k1405 + 30, std::nullopt},
    };
    ASSERT_EQ(reading.records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const settings::JournalRecord& r = reading.records[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.entry, e.entry);
        EXPECT_EQ(r.legacy, e.entry == 0);
        EXPECT_EQ(r.reg, e.reg);
        EXPECT_EQ(r.before, e.before);
        EXPECT_EQ(r.value, e.value);
        EXPECT_EQ(r.store, e.store);
        EXPECT_EQ(r.outcome, e.outcome);
        EXPECT_EQ(r.outcomeText, e.text);
        EXPECT_EQ(r.sent, e.sent);
        EXPECT_EQ(r.decided, e.decided);
        // An attempt's offset is where its first line starts, which for newer entries is the
        // sending line.
        EXPECT_EQ(text.compare(r.offset, 4, "2009"), 0) << "the offset is the line's start";
    }
    EXPECT_EQ(reading.records[1].tool, "Download Valve Settings");
    EXPECT_EQ(reading.records[1].name, "pcd_offset");
}

// Each bad line sits between two good ones. Exactly one line must be skipped and both good lines
// kept, so damage never swallows a neighbour.
TEST(JournalReader, SkipsAndCountsTornAndMalformedLines) {
    const std::string good =
        "2009-07-30T14:05:10+00:00,Calibration Data,117,max_flow,2500,2600,sending,,1,sending\n";
    struct Case {
        const char* what;
        std::string line;
    };
    const Case cases[] = {
        {"two entries glued into one line (13 fields)",
         "2009-07-30T14:05:00+00:00,Calibration "
         "Data,117,max_flow,2400,2500,confirmed,2009-07-30T14:"
         "05:01+00:00,Calibration Data,118,min_flow,1,2\n"},
        {"a line cut short", "2009-07-30T14:05:00+00:00,Calibration Data,117\n"},
        {"no time", "yesterday,Calibration Data,117,max_flow,2400,2500,confirmed,\n"},
        {"a register that is no number",
         "2009-07-30T14:05:00+00:00,x,1x7,max_flow,1,2,confirmed,\n"},
        {"an open quote", "2009-07-30T14:05:00+00:00,\"x,117,max_flow,1,2,confirmed,\n"},
        {"an unknown line word",
         "2009-07-30T14:05:10+00:00,Calibration Data,117,max_flow,2500,2600,x,,1,maybe\n"},
        {"entry 0",
         "2009-07-30T14:05:10+00:00,Calibration Data,117,max_flow,2500,2600,x,,0,sending\n"},
        {"a command that is not the store", "2009-07-30T14:05:00+00:00,x,117,y,1,2,confirmed,go\n"},
        {"binary noise", std::string("\x01\x02\xff,,,\n", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const JournalReading reading = settings::readJournalText(good + c.line + good);
        EXPECT_EQ(reading.skippedLines, 1);
        EXPECT_EQ(reading.records.size(), 2u);
    }
    // Blank lines and a header in the middle are no damage.
    const JournalReading blank = settings::readJournalText(
        good + "\n" + "time,tool,register,name,value before,value sent,result,command\n" + good);
    EXPECT_EQ(blank.skippedLines, 0);
    EXPECT_EQ(blank.records.size(), 2u);
}

TEST(JournalReader, ReadsOnFromWhereTheLastReadingEnded) {
    TempRoot root;
    const std::string path = root.path() + "/journal/SN22017.csv";
    // The file as an indexer first finds it: the last line is being written.
    const std::size_t cut = kAhead.find("sending,,2,sending\n") + 5;
    TempRoot::writeFile(path, kAhead.substr(0, cut));
    // Entry 1's sending and confirmed lines pair into one record. The unfinished line is neither
    // read nor counted, and the reading ends at its start. That lets the next reading take the
    // whole line.
    const JournalReading first = settings::readJournal(path);
    ASSERT_TRUE(first.ok()) << first.error;
    ASSERT_EQ(first.records.size(), 1u);
    EXPECT_EQ(first.skippedLines, 0) << "a line without its end is not torn yet";
    const std::size_t secondLine = kAhead.find("2009-07-30T14:05:12");
    EXPECT_EQ(first.endOffset, secondLine);

    TempRoot::writeFile(path, kAhead);
    // Reading from that offset gives entry 2 as Late and entry 3 as Unknown, and the offset of
    // entry 2 is its line's start in the whole file.
    const JournalReading second = settings::readJournal(path, first.endOffset);
    ASSERT_TRUE(second.ok()) << second.error;
    ASSERT_EQ(second.records.size(), 2u);
    EXPECT_EQ(second.records[0].entry, 2);
    EXPECT_EQ(second.records[0].offset, secondLine);
    EXPECT_EQ(second.records[0].outcome, WriteOutcome::Late);
    EXPECT_EQ(second.records[1].outcome, WriteOutcome::Unknown) << "its outcome may still come";
    EXPECT_EQ(second.endOffset, kAhead.size());

    // An outcome whose sending line came in an earlier reading.
    const std::string more =
        "2009-07-30T14:05:31+00:00,flowdeck-probe,176,save_data_command,unknown,4660,confirmed,"
        "store,3,confirmed\n";
    // The new line holds only entry 3's outcome. No record is made; instead it comes back as an
    // earlier outcome whose offset is the line's start, kAhead.size(), and whose decided time is
    // +31.
    TempRoot::writeFile(path, kAhead + more);
    const JournalReading third = settings::readJournal(path, second.endOffset);
    EXPECT_TRUE(third.records.empty());
    ASSERT_EQ(third.earlierOutcomes.size(), 1u);
    EXPECT_EQ(third.earlierOutcomes[0].entry, 3);
    EXPECT_EQ(third.earlierOutcomes[0].outcome, WriteOutcome::Confirmed);
    EXPECT_EQ(third.earlierOutcomes[0].decided, k1405 + 31);
    EXPECT_EQ(third.earlierOutcomes[0].offset, kAhead.size());

    // A file shorter than the last reading was replaced: read it anew.
    TempRoot::writeFile(path, kLegacy);
    EXPECT_FALSE(settings::readJournal(path, third.endOffset).ok());
}

// The file is looked up as SN<serial>.csv in the folder, and a missing file gives no result. A
// trailing slash on the folder is not doubled in the path returned.
TEST(JournalReader, FindsAValvesJournalAndRefusesWhatIsNotOne) {
    TempRoot root;
    const std::string folder = root.path() + "/journal";
    EXPECT_EQ(settings::findJournal(folder, 22017), std::nullopt);
    TempRoot::writeFile(folder + "/SN22017.csv", kAhead);
    EXPECT_EQ(settings::findJournal(folder + "/", 22017), folder + "/SN22017.csv");
    // Newer-form records come from kAhead, one per entry: 1, 2 and 3.
    EXPECT_EQ(settings::readJournal(folder + "/SN22017.csv").records.size(), 3u);

    // A FIFO is refused without waiting; a link is not followed.
    ASSERT_EQ(::mkfifo((folder + "/SN1.csv").c_str(), 0600), 0);
    ASSERT_EQ(::symlink((folder + "/SN22017.csv").c_str(), (folder + "/SN2.csv").c_str()), 0);
    // Serial 1 is a FIFO and serial 2 a link to a real journal. Neither is found or read.
    for (const int serial : {1, 2}) {
        EXPECT_EQ(settings::findJournal(folder, serial), std::nullopt) << serial;
        EXPECT_FALSE(settings::readJournal(settings::journalPath(folder, serial)).ok()) << serial;
    }
}

}  // namespace
