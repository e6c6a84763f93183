// What the history does on any back end: sync is idempotent and
// incremental, files begun anew or copied are told apart by their first
// line, bad files are left out with the reason, concurrent syncs add each
// row once, the migrations, and the queries behind valves, show and diff.
#include "tests/history/database_cases.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <latch>
#include <thread>

#include "history/queries.h"
#include "history/schema.h"
#include "history/sync.h"
#include "settings/register_map.h"

namespace historytest {

using history::SyncReport;
using settings::WriteOutcome;

// Gives each test its own empty database from the back end under test, a connection to it in db_,
// and a bench folder under the temporary root. When freshUrl yields no URL, FAIL and GTEST_SKIP
// both return from SetUp with db_ and bench_ still null, and the test body is not run.
void HistoryDatabaseTest::SetUp() {
    std::string skip;
    url_ = GetParam().freshUrl(skip);
    // A back end that already recorded a failure while looking for a database must fail here, as
    // freshPostgresDatabase does when an installed server did not start. Checking HasFailure
    // before skipping keeps that failure from turning into a skip.
    if (url_.empty() && HasFailure()) {
        FAIL() << skip;
    }
    if (url_.empty()) {
        GTEST_SKIP() << skip;
    }
    db_ = connect();
    bench_ = std::make_unique<BenchFolder>(root_.path() + "/NVLLiquidValve/");
}

// Each call opens a separate connection to url_ and creates the database if it is missing; the
// concurrent test gives each thread its own connection this way. std::get throws
// std::bad_variant_access if the URL does not parse to a DatabaseLocation.
std::unique_ptr<history::Database> HistoryDatabaseTest::connect() const {
    const auto location = std::get<history::DatabaseLocation>(history::parseDatabaseUrl(url_));
    return history::openHistory(location, history::OpenMode::CreateIfMissing);
}

// The table name goes into the SQL text as it is, so callers pass only literal table names; the
// result is the first column of the first row.
std::int64_t HistoryDatabaseTest::count(const std::string& table) {
    return history::integer(db_->run("SELECT count(*) FROM " + table).rows.at(0).at(0));
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param.name;
}

namespace {

// The name is the bench the sync files its sources under; the copied-folder test passes another
// name to show that the files, not the bench, decide what is new.
history::SyncReport syncBench(history::Database& db, const BenchFolder& bench,
                              const std::string& name = "bench7") {
    return history::sync(db, {bench.path(), name});
}

std::string timelineText(history::Database& db, int serial) {
    std::string text;
    for (const auto& item : history::timelineOf(db, serial)) {
        text += history::timelineLine(item) + "\n";
    }
    return text;
}

// The order fixes what each position of a tableCounts vector means: {2, 1, 2, 1, 1, 1, 1, 1} reads
// as 2 writes, 1 session, 2 snapshots, 1 image and one each of downloads, travelers, log hours and
// valves.
const char* const kTables[] = {"writes",    "sessions",  "snapshots", "images",
                               "downloads", "travelers", "log_hours", "valves"};

std::vector<std::int64_t> tableCounts(history::Database& db) {
    std::vector<std::int64_t> counts;
    for (const char* table : kTables) {
        counts.push_back(history::integer(
            db.run(std::string("SELECT count(*) FROM ") + table).rows.at(0).at(0)));
    }
    return counts;
}

}  // namespace

// One record of each kind for valve 1234: a session, a settings read, a confirmed and a refused
// write, a backup with the download that used it, a Traveler and a log hour.
TEST_P(HistoryDatabaseTest, SyncIndexesEveryKindOfRecordOnceAndASecondSyncAddsNothing) {
    const settings::SettingsImage image = imageFrom(1000);
    bench_->session(1234, kNoon, kNoon + 3600, "bench7:1:1");
    bench_->snapshot(1234, kNoon + 1, image);
    bench_->write(1234, kNoon + 60, 117, 1017, 2500);
    bench_->write(1234, kNoon + 70, 118, 1018, 120, WriteOutcome::Refused);
    const std::string backup = bench_->backup(1234, kNoon + 100, image);
    bench_->download(1234, kNoon + 101, "/home/anna/valve.dat", backup);
    bench_->traveler(1234, kNoon + 200, "ACME, Inc.");
    bench_->logHour(1234, kNoon - 100, 30, 27);  // before the settings phase

    const SyncReport first = syncBench(*db_, *bench_);
    // The streamed message, and with it front(), is only evaluated when the expectation fails,
    // that is when problems is not empty.
    EXPECT_TRUE(first.problems.empty()) << first.problems.front();
    EXPECT_EQ(first.filesRead, 4);  // journal, events, backup, log
    EXPECT_EQ(first.writes, 2);
    EXPECT_EQ(first.sessions, 1);
    EXPECT_EQ(first.snapshots, 2);  // the settings phase and the backup
    EXPECT_EQ(first.downloads, 1);
    EXPECT_EQ(first.travelers, 1);
    EXPECT_EQ(first.logHours, 1);
    // One row per distinct image: the backup holds what the phase read.
    EXPECT_EQ(tableCounts(*db_), (std::vector<std::int64_t>{2, 1, 2, 1, 1, 1, 1, 1}));

    // No file grew since the first sync, so none is read again and every table count stays as it
    // was.
    const SyncReport second = syncBench(*db_, *bench_);
    EXPECT_TRUE(second.nothingNew());
    EXPECT_EQ(second.filesRead, 0);
    EXPECT_EQ(second.summary(), "nothing new");
    EXPECT_EQ(tableCounts(*db_), (std::vector<std::int64_t>{2, 1, 2, 1, 1, 1, 1, 1}));

    const auto valve = history::findValve(*db_, 1234);
    // ASSERT ends the test here if the valve is missing, before the dereferences below.
    ASSERT_TRUE(valve);
    EXPECT_EQ(valve->softwareVersion, 28);     // the settings phase's, later than the log's 27
    EXPECT_EQ(valve->lastSeen, kNoon + 3600);  // the session's end
    EXPECT_EQ(valve->writes, 2);

    const std::string timeline = timelineText(*db_, 1234);
    for (const std::string& expected :
         {std::string("session   Flowdeck on bench7 by anna, until "),
          std::string("settings  read: 120 words, software version 2.8 (the first recorded)"),
          std::string("write     register 117 max_flow 1017 → 2500 confirmed (Calibration Data)"),
          std::string("write     register 118 min_flow 1018 → 120 refused (Calibration Data)"),
          std::string("settings  backup before a download: 120 words (unchanged)"),
          "download  /home/anna/valve.dat, backup " + backup + ": completed (Download Setting)",
          std::string("Traveler  saved as PDF /home/anna/traveler.pdf: Customer ACME, Inc., "
                      "Engine Type T53, \"L\", Board S/N & Rev. B-17 rev C, Control "
                      "Configuration CC-3")}) {
        EXPECT_NE(timeline.find(expected), std::string::npos) << expected << "\n" << timeline;
    }
    // In time order: the session's start first, the Traveler last.
    EXPECT_LT(timeline.find("session"), timeline.find("max_flow"));
    EXPECT_LT(timeline.find("download"), timeline.find("Traveler"));
}

// The first write is left with an Unknown outcome; its returned id is what decide later uses to
// append an outcome for that same write.
TEST_P(HistoryDatabaseTest, ASyncReadsOnlyWhatWasAppendedSinceTheLastOne) {
    const std::int64_t pending = bench_->write(1234, kNoon, 117, 1017, 2500, WriteOutcome::Unknown);
    bench_->write(1234, kNoon + 5, 118, 1018, 120);
    bench_->logHour(1234, kNoon, 10);
    const SyncReport first = syncBench(*db_, *bench_);
    EXPECT_EQ(first.writes, 2);
    EXPECT_NE(timelineText(*db_, 1234).find("max_flow 1017 → 2500 unknown"), std::string::npos);

    // Lines already read are not read again: a change to one (same length)
    // after the sync stays unseen.
    const std::string journal = bench_->path() + "journal/SN1234.csv";
    // "Calibration Data" and "Calibration Dxxx" are both 16 characters, so the file keeps its
    // length and every later line its offset. The second sync still shows "(Calibration Data)" for
    // register 118, as checked below.
    std::string text = testsupport::TempRoot::readFile(journal);
    const std::size_t tool = text.find("Calibration Data,118");
    ASSERT_NE(tool, std::string::npos);
    text.replace(tool, 16, "Calibration Dxxx");
    testsupport::TempRoot::writeFile(journal, text);

    bench_->decide(1234, pending, WriteOutcome::Late, kNoon + 9);
    bench_->write(1234, kNoon + 20, 119, 1019, 5);
    bench_->logHour(1234, kNoon + 10, 5);
    // Only what was appended counts: the write to register 119, the late decision for the pending
    // write and the new log records.
    const SyncReport second = syncBench(*db_, *bench_);
    EXPECT_EQ(second.writes, 1);
    EXPECT_EQ(second.outcomes, 1);
    EXPECT_EQ(second.logHours, 1);
    EXPECT_EQ(second.filesRead, 2);

    const std::string timeline = timelineText(*db_, 1234);
    EXPECT_NE(timeline.find("max_flow 1017 → 2500 late"), std::string::npos) << timeline;
    EXPECT_NE(timeline.find("min_flow 1018 → 120 confirmed (Calibration Data)"), std::string::npos);
    EXPECT_NE(timeline.find("register 119"), std::string::npos);
    // Both logHour calls fall in one hour and share one row. 10 records from kNoon to kNoon + 9
    // and then 5 from kNoon + 10 to kNoon + 14 give first kNoon, last kNoon + 14 and 15 records.
    const auto hour = db_->run("SELECT first_record, last_record, record_count FROM log_hours");
    ASSERT_EQ(hour.rows.size(), 1u);
    EXPECT_EQ(history::integer(hour.rows[0][0]), kNoon);
    EXPECT_EQ(history::integer(hour.rows[0][1]), kNoon + 14);
    EXPECT_EQ(history::integer(hour.rows[0][2]), 15);
}

TEST_P(HistoryDatabaseTest, AJournalBegunAnewIsANewSourceAndACopiedFolderAddsNothing) {
    bench_->write(77, kNoon, 117, 1, 2);
    bench_->snapshot(77, kNoon, imageFrom(10));
    ASSERT_EQ(syncBench(*db_, *bench_).writes, 1);

    // The same files on another disk, indexed from another bench.
    const std::string copy = root_.path() + "/copy/";
    // cp -a copies the folder with its files unchanged, so each file begins with the same first
    // line as one already indexed and is taken for the same source.
    ASSERT_EQ(std::system(("cp -a '" + bench_->path() + "' '" + copy + "'").c_str()), 0);
    BenchFolder copied(copy);
    EXPECT_TRUE(syncBench(*db_, copied, "bench9").nothingNew());

    // The journal removed and begun anew: its first line is another.
    const std::string journal = bench_->path() + "journal/SN77.csv";
    ASSERT_EQ(std::remove(journal.c_str()), 0);
    // A new BenchFolder over the same path starts the journal afresh. Its first write, at kNoon +
    // 500 with other values, gives a first line unlike the old one, so the journal counts as a new
    // source and its write is added beside the first.
    BenchFolder again(bench_->path());
    again.write(77, kNoon + 500, 117, 2, 3);
    EXPECT_EQ(syncBench(*db_, again).writes, 1);
    EXPECT_EQ(count("writes"), 2);
    EXPECT_EQ(count("sources"), 3);  // the two journals and the events file
}

// Snapshot a is taken at kNoon, then come writes with each outcome, then snapshot b at kNoon +
// 100, which differs from a in words 17 and 21. In imageFrom(1000) word 17 holds 1017, and a write
// to register 117 changes word 17, as the expectations below show.
TEST_P(HistoryDatabaseTest, SettingsAtATimeAreTheSnapshotWithTheConfirmedWritesSince) {
    const settings::SettingsImage a = imageFrom(1000);
    settings::SettingsImage b = a;
    b[17] = 2500;
    b[21] = 42;
    bench_->snapshot(5, kNoon, a);
    bench_->write(5, kNoon + 10, 117, 1017, 2500);
    bench_->write(5, kNoon + 20, 118, 1018, 7, WriteOutcome::Refused);
    bench_->write(5, kNoon + 25, 119, 1019, 8, WriteOutcome::NoReply);
    bench_->write(5, kNoon + 30, settings::kSaveDataRegister, 0, settings::kStoreCommand);
    bench_->snapshot(5, kNoon + 100, b);
    syncBench(*db_, *bench_);

    // Nothing is recorded before the first snapshot, so there are no settings at kNoon - 1.
    EXPECT_FALSE(history::settingsAt(*db_, 5, kNoon - 1));
    const auto before = history::settingsAt(*db_, 5, kNoon + 5);
    // At kNoon + 50 the result is snapshot a with the confirmed write from kNoon + 10 applied:
    // word 17 is 2500, while words 18 and 19 keep a's 1018 and 1019.
    const auto between = history::settingsAt(*db_, 5, kNoon + 50);
    const auto after = history::settingsAt(*db_, 5, kNoon + 500);
    ASSERT_TRUE(before && between && after);
    EXPECT_EQ(before->image, a);
    EXPECT_EQ(between->snapshotTaken, kNoon);
    EXPECT_EQ(between->writesApplied, 1);  // the refusal, the lost echo and the store are not
    EXPECT_EQ(between->image[17], 2500);
    EXPECT_EQ(between->image[18], 1018);
    EXPECT_EQ(between->image[19], 1019);
    EXPECT_EQ(after->snapshotTaken, kNoon + 100);

    // Differences come in word order: word 17 (1017 to 2500) first, then word 21.
    const auto differences = history::settingsDifferences(*before, *after);
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0].word, 17);
    EXPECT_EQ(differences[0].first, 1017);
    EXPECT_EQ(differences[0].second, 2500);
    EXPECT_EQ(differences[1].word, 21);
    // Nothing is recorded between kNoon + 50 and kNoon + 99, so both times give the same settings.
    EXPECT_TRUE(
        history::settingsDifferences(*between, *history::settingsAt(*db_, 5, kNoon + 99)).empty());

    // Word 17 has one step per recorded value: a's 1017 at kNoon, the confirmed 2500 at kNoon +
    // 10, and snapshot b at kNoon + 100.
    const auto series = history::settingSeries(*db_, 5, 17);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].when, kNoon);
    EXPECT_EQ(series[0].value, 1017);
    EXPECT_EQ(series[1].when, kNoon + 10);
    EXPECT_EQ(series[1].value, 2500);
    EXPECT_EQ(series[2].when, kNoon + 100);
    EXPECT_EQ(history::settingSeries(*db_, 5, 18).size(), 2u);  // the refused write is no step

    EXPECT_NE(timelineText(*db_, 5).find("(2 words differ from the snapshot before)"),
              std::string::npos);
    // --since leaves out what came before.
    const auto since = history::timelineOf(*db_, 5, kNoon + 30);
    ASSERT_EQ(since.size(), 2u);
    EXPECT_NE(since[0].text.find("store command 0 → 4660 confirmed"), std::string::npos);
}

TEST_P(HistoryDatabaseTest, ValvesAreListedBySerialWithTheirLatestSoftwareVersion) {
    // Valve 30 has a 120-word snapshot at version 28 and, 7200 seconds later, a log hour at
    // version 29; valve 12 has only two writes.
    bench_->snapshot(30, kNoon, imageFrom(1), 120, 28);
    bench_->logHour(30, kNoon + 7200, 3, 29);  // later: the valve was reprogrammed
    bench_->write(12, kNoon, 117, 1, 2);
    bench_->write(12, kNoon + 1, 117, 2, 3);
    syncBench(*db_, *bench_);
    const auto valves = history::listValves(*db_);
    ASSERT_EQ(valves.size(), 2u);
    // Valves come in serial order, so 12 comes before 30, and writes alone give valve 12 no
    // software version.
    EXPECT_EQ(valves[0].serial, 12);
    EXPECT_EQ(valves[0].softwareVersion, std::nullopt);
    EXPECT_EQ(valves[0].writes, 2);
    EXPECT_EQ(valves[0].lastSeen, kNoon + 1);
    EXPECT_EQ(valves[1].serial, 30);
    EXPECT_EQ(valves[1].softwareVersion, 29);
    // Three log records from kNoon + 7200 end at kNoon + 7202, which is later than the snapshot.
    EXPECT_EQ(valves[1].lastSeen, kNoon + 7202);
    EXPECT_EQ(valves[1].writes, 0);
    EXPECT_FALSE(history::findValve(*db_, 31));
}

TEST_P(HistoryDatabaseTest, MigrationsBringAnOlderHistoryUpAndANewerOneIsRefused) {
    std::string skip;
    // This test takes a second fresh database opened with openDatabase rather than db_, so it
    // starts at schema version 0.
    const auto location =
        std::get<history::DatabaseLocation>(history::parseDatabaseUrl(GetParam().freshUrl(skip)));
    const auto older = history::openDatabase(location, history::OpenMode::CreateIfMissing);
    EXPECT_EQ(history::schemaVersion(*older), 0);
    history::migrate(*older, 1);
    EXPECT_EQ(history::schemaVersion(*older), 1);
    bench_->write(9, kNoon, 117, 1, 2);  // the journal alone needs nothing newer
    EXPECT_EQ(syncBench(*older, *bench_).writes, 1);

    // migrate with no target goes up to kSchemaVersion and keeps the row written under version 1.
    history::migrate(*older);
    EXPECT_EQ(history::schemaVersion(*older), history::kSchemaVersion);
    EXPECT_EQ(history::integer(older->run("SELECT count(*) FROM writes").rows[0][0]), 1);
    bench_->snapshot(9, kNoon + 1, imageFrom(3));
    EXPECT_EQ(syncBench(*older, *bench_).snapshots, 1);
    history::migrate(*older);  // up to date: nothing to do

    // A recorded version one above kSchemaVersion makes migrate throw DatabaseError. The expected
    // text names 3 and 2, so it holds only while kSchemaVersion is 2.
    older->run("INSERT INTO schema_migrations (version, applied) VALUES ($1, 0)",
               {std::int64_t{history::kSchemaVersion + 1}});
    try {
        history::migrate(*older);
        FAIL() << "a newer schema was taken";
    } catch (const history::DatabaseError& error) {
        EXPECT_NE(std::string(error.what())
                      .find("has schema version 3; this program knows "
                            "versions up to 2"),
                  std::string::npos)
            << error.what();
    }
}

TEST_P(HistoryDatabaseTest, BadFilesAreLeftOutWithTheReasonAndTheRestIsIndexed) {
    const std::string folder = bench_->path();
    // Valve 8's journal gets a good write followed by a junk line. Serial 5's journal is a FIFO,
    // serial 6's events file is a symbolic link to that journal, and serial 7 has a log and a
    // backup that are not in their form.
    bench_->write(8, kNoon, 117, 1, 2);
    {
        std::ofstream junk(folder + "journal/SN8.csv", std::ios::app);
        junk << "this is not a journal line\n";
    }
    ASSERT_EQ(::mkfifo((folder + "journal/SN5.csv").c_str(), 0644), 0);
    ::mkdir((folder + "events").c_str(), 0700);
    ASSERT_EQ(::symlink((folder + "journal/SN8.csv").c_str(), (folder + "events/SN6.csv").c_str()),
              0);
    testsupport::TempRoot::writeFile(folder + "SN7_2026_12_12_12.log", std::string(88, 'x'));
    testsupport::TempRoot::writeFile(folder + "backups/SN7_2026-12-12_120000.dat", "1 2 x");

    const SyncReport report = syncBench(*db_, *bench_);
    EXPECT_EQ(report.writes, 1);
    std::string problems;
    for (const auto& p : report.problems) {
        problems += p + "\n";
    }
    for (const std::string& expected :
         {folder + "journal/SN8.csv: 1 line that is torn or not in the file's form was left out.",
          folder + "journal/SN5.csv is not a regular file; it was left out.",
          folder + "events/SN6.csv is not a regular file; it was left out.",
          folder + "SN7_2026_12_12_12.log is not a log file; it was left out.",
          folder + "backups/SN7_2026-12-12_120000.dat is not a backup of valve settings; it "
                   "was left out."}) {
        EXPECT_NE(problems.find(expected), std::string::npos) << expected << "\n" << problems;
    }
    // Exactly five problems: the good line of SN8.csv raises none and is indexed.
    EXPECT_EQ(report.problems.size(), 5u) << problems;
    EXPECT_FALSE(history::findValve(*db_, 7));
    // The FIFO and the link are still there, as they were.
    struct stat st {};
    // lstat looks at the entries themselves, not at a link's target, to show the sync neither
    // removed nor replaced them.
    ASSERT_EQ(::lstat((folder + "journal/SN5.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat((folder + "events/SN6.csv").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_P(HistoryDatabaseTest, TwoSyncsAtOnceAddEveryRowOnce) {
    // Three valves, each with a session, a snapshot of its own image, 150 writes and a log hour.
    // That makes 450 writes and 3 rows of each other kind, with no downloads or travelers.
    for (int serial = 1; serial <= 3; ++serial) {
        bench_->session(serial, kNoon, kNoon + 100, "bench7:" + std::to_string(serial));
        bench_->snapshot(serial, kNoon + 1, imageFrom(serial * 10));
        for (int i = 0; i < 150; ++i) {
            bench_->write(serial, kNoon + 2 + i, 117, i, i + 1);
        }
        bench_->logHour(serial, kNoon, 20);
    }
    // Each thread opens its own connection first and then waits at the latch, so both syncs start
    // together over the same files.
    std::latch start(2);
    std::vector<SyncReport> reports(2);
    std::vector<std::string> failures(2);
    std::vector<std::thread> syncs;
    for (int n = 0; n < 2; ++n) {
        syncs.emplace_back([&, n] {
            try {
                const auto db = connect();
                start.arrive_and_wait();
                reports[static_cast<std::size_t>(n)] = syncBench(*db, *bench_);
            } catch (const std::exception& error) {
                // An exception is kept as text instead of leaving the thread; every failures entry
                // must stay empty.
                failures[static_cast<std::size_t>(n)] = error.what();
            }
        });
    }
    for (auto& thread : syncs) {
        thread.join();
    }
    EXPECT_EQ(failures, (std::vector<std::string>{"", ""}));
    // Only the sums are fixed, because how the rows split between the two syncs depends on timing.
    EXPECT_EQ(reports[0].writes + reports[1].writes, 450);
    EXPECT_EQ(reports[0].sessions + reports[1].sessions, 3);
    EXPECT_EQ(tableCounts(*db_), (std::vector<std::int64_t>{450, 3, 3, 3, 0, 0, 3, 3}));
    // A third sync finds nothing new, so no row was left unrecorded while the two ran.
    EXPECT_TRUE(syncBench(*db_, *bench_).nothingNew());
}

}  // namespace historytest
