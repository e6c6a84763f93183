// Playback without a dialog: which records a window holds, when the file is
// read, and where the position goes on the slider, the buttons and the timer.
#include "datalog/playback.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "datalog/csv_export.h"
#include "datalog/log_file_name.h"
#include "platform/folders.h"
#include "tests/datalog/log_fixtures.h"
#include "tests/support/temp_root.h"

namespace {

using datalog::LogFileError;
using datalog::PlaybackSession;
using Motion = datalog::PlaybackSession::Motion;

// Stands in for the chart by recording every call. clear counts itself and empties all records, so
// a test can tell a full redraw from a move. cursor stays -1 until it is set.
class RecordingChart : public datalog::PlaybackChart {
  public:
    explicit RecordingChart(int length) : length_(length) {}
    int windowLength() const override { return length_; }
    void clear() override {
        ++clears;
        times.clear();
        samples.clear();
        markers.clear();
    }
    void advanceWithTime(std::time_t recorded) override { times.push_back(recorded); }
    void setSample(double value, int trace) override { samples.push_back({value, trace}); }
    // Each marker with the time of the column it went on.
    void addMarker(const std::string& label, const std::string&) override {
        markers.push_back({times.empty() ? 0 : times.back(), label});
    }
    void setCursor(int index) override { cursor = index; }

    int clears = 0;
    std::vector<std::time_t> times;
    std::vector<std::pair<double, int>> samples;
    std::vector<std::pair<std::time_t, std::string>> markers;
    int cursor = -1;

  private:
    int length_;
};

// Keeps only the last registers and version shown, which is what a repaint would display.
class RecordingDisplay : public datalog::PlaybackDisplay {
  public:
    void showRegisters(const datalog::LiveRegisters& r) override { registers = r; }
    void showSoftwareVersion(const std::string& text) override { version = text; }

    datalog::LiveRegisters registers;
    std::string version;
};

// chart_ and display_ are declared before session_, so both exist when session_ is built with
// references to them. The chart is 500 columns wide.
class PlaybackTest : public ::testing::Test {
  protected:
    // A file of `count` records; record i holds i in register 0.
    std::string logOf(int count, const std::string& name = "SN7_2009_7_30_14.log") {
        const std::string path = root_.path() + "/" + name;
        datalog_test::writeLog(path, datalog_test::numberedSamples(count, kFirstTime));
        return path;
    }
    // numberedSamples puts the record index in register 0, so register 0 on the display names the
    // record being shown.
    int shownRecord() const { return display_.registers[0]; }

    static constexpr std::int32_t kFirstTime = 1248955500;
    testsupport::TempRoot root_;
    RecordingChart chart_{500};
    RecordingDisplay display_;
    PlaybackSession session_{chart_, display_};
};

// With 500 columns, a window starts at the position's block of 500 and holds one record more, up
// to the last record. Position 999 gives 500 to 1000, and position 1000 gives 1000 to min(1500,
// 1199) = 1199.
TEST_F(PlaybackTest, WindowHoldsTheBlockOfThePositionAndOneMore) {
    const std::string path = logOf(1200);
    struct Case {
        int position, first, last;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 500},
                                           {499, 0, 500},
                                           {500, 500, 1000},
                                           {999, 500, 1000},
                                           {1000, 1000, 1199},
                                           {1199, 1000, 1199}}) {
        datalog::LoadedWindow window;
        const int clearsBefore = chart_.clears;
        const datalog::WindowLoadResult result =
            datalog::loadPlaybackWindow(path, c.position, chart_, display_, window);
        EXPECT_EQ(result.error, LogFileError::None);
        EXPECT_EQ(result.lastIndex, 1199);
        EXPECT_EQ(window.first, c.first) << c.position;
        EXPECT_EQ(window.last, c.last) << c.position;
        ASSERT_EQ(window.records.size(), static_cast<std::size_t>(c.last - c.first + 1));
        EXPECT_EQ(window.records.front().registers[0], c.first);
        EXPECT_EQ(chart_.clears, clearsBefore + 1);
        EXPECT_EQ(chart_.times.front(), kFirstTime + c.first);
        // The chart gets one screenful: the record shared with the next
        // window would run it past its end and clear it.
        const int lastCharted = std::min(c.last, c.first + 499);
        EXPECT_EQ(chart_.times.back(), kFirstTime + lastCharted);
        // Each charted record adds 8 trace samples. A full window charts 500 records, giving 4000
        // samples, and the last window charts 200 records, giving 1600.
        EXPECT_EQ(chart_.samples.size(), 8u * static_cast<std::size_t>(lastCharted - c.first + 1));
        EXPECT_EQ(shownRecord(), c.last) << "the gauges show the window's last record";
        // Register 11 holds 28 in every numbered record, and it is shown as version 2.8.
        EXPECT_EQ(display_.version, "Software Ver : 2.8");
    }
}

// A single record goes through the loader. The chart's 8 samples must be recordedTraceValues of
// its registers, in trace order 0 to 7.
TEST_F(PlaybackTest, TracesAreTheRecordedValuesOfEachRecord) {
    const std::string path = root_.path() + "/traces.log";
    const datalog::LiveSample record =
        datalog_test::sample(kFirstTime, {{0, 150}, {1, 100}, {2, -5}, {5, -410}, {17, 2048}});
    datalog_test::writeLog(path, {record});
    datalog::LoadedWindow window;
    datalog::loadPlaybackWindow(path, 0, chart_, display_, window);
    const datalog::TraceValues expected = datalog::recordedTraceValues(record.registers);
    ASSERT_EQ(chart_.samples.size(), 8u);
    for (int trace = 0; trace < 8; ++trace) {
        EXPECT_EQ(chart_.samples[trace], std::make_pair(expected[trace], trace));
    }
    EXPECT_EQ(chart_.samples[3].first, 0.0) << "negative actuator feedback draws at 0";
}

// windowLoads counts file reads, the open included. Moves that stay inside the loaded block read
// nothing. Record 500 is in the window 0 to 500 but belongs to the next block, so moving there
// reads the file. Going back to 499 from the block at 500 reads it again.
TEST_F(PlaybackTest, MovingInsideTheWindowDoesNotReadTheFile) {
    ASSERT_EQ(session_.openFile(logOf(1200)), LogFileError::None);
    EXPECT_EQ(session_.windowLoads(), 1);
    EXPECT_EQ(session_.lastIndex(), 1199);
    for (int position : {10, 498, 499, 0}) {
        session_.moveTo(position);
    }
    EXPECT_EQ(session_.windowLoads(), 1);

    session_.moveTo(500);  // the window's last record starts the next window
    EXPECT_EQ(session_.windowLoads(), 2);
    EXPECT_EQ(session_.window().first, 500);
    session_.moveTo(750);
    EXPECT_EQ(session_.windowLoads(), 2);
    session_.moveTo(499);
    EXPECT_EQ(session_.windowLoads(), 3);
    EXPECT_EQ(session_.window().first, 0);
}

// The cases run in order on one session, each starting where the last one left off. The cursor is
// the position minus the window's first record, plus one. For example, 750 in the window from 500
// gives 251, and 499 after stepping back into the window from 0 gives 500. Clearing the version
// first shows that each move re-shows it.
TEST_F(PlaybackTest, EveryMoveShowsItsRecordAndCursorBeforeItReturns) {
    // Nothing else is called between the move and the check: a repaint
    // after any of them shows the position's record, and only that.
    struct Case {
        const char* move;
        std::function<LogFileError()> run;
        int record, cursor;
    };
    const std::string path = logOf(1200);
    const Case cases[] = {
        {"open", [&] { return session_.openFile(path); }, 0, 1},
        {"slider inside the window", [&] { return session_.moveTo(10); }, 10, 11},
        {"slider into the next window", [&] { return session_.moveTo(750); }, 750, 251},
        {"play step",
         [&] {
             // Play steps forward one record per tick.
             session_.play();
             return session_.tick();
         },
         751, 252},
        {"step back over a window edge",
         [&] {
             // From record 500, the first backward tick crosses into the window from 0.
             session_.moveTo(500);
             session_.fastBackward();
             return session_.tick();
         },
         499, 500},
        {"stop", [&] { return session_.stop(); }, 1, 2},
    };
    for (const Case& c : cases) {
        display_.registers = {};
        display_.version.clear();
        ASSERT_EQ(c.run(), LogFileError::None) << c.move;
        EXPECT_EQ(shownRecord(), c.record) << c.move;
        EXPECT_EQ(chart_.cursor, c.cursor) << c.move;
        EXPECT_EQ(display_.version, "Software Ver : 2.8") << c.move;
        session_.showPosition();
        EXPECT_EQ(shownRecord(), c.record) << c.move << ": showing again changes nothing";
    }
}

// Records sit at offsets 0, 3, 6, 6, 9, 12, 15 and 18 s, and with three columns the windows start
// at 0, 3 and 6. A mark goes on the last record at or before its time. So b at t+2 joins a on
// record 0, c at t+6 goes on record 3 rather than 2, and d at t+17 goes on record 6 at t+15. The
// marks early and late, outside the records' times, are not drawn.
TEST_F(PlaybackTest, ChangeMarksGoOnTheLastRecordAtOrBeforeTheirTime) {
    // Records 3 s apart, records 2 and 3 in the same second; a chart of
    // three columns, so the file plays in three windows.
    const std::time_t t = kFirstTime;
    std::vector<datalog::LiveSample> records = datalog_test::numberedSamples(8, kFirstTime);
    const int offsets[] = {0, 3, 6, 6, 9, 12, 15, 18};
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].time = static_cast<std::int32_t>(t + offsets[i]);
    }
    const std::string path = root_.path() + "/SN7_2009_7_30_14.log";
    datalog_test::writeLog(path, records);
    RecordingChart narrow(3);
    PlaybackSession session(narrow, display_);
    std::vector<std::string> asked;
    // The source is called with the file's path and returns all seven marks unsorted.
    session.setChangeMarkSource([&](const std::string& file) {
        asked.push_back(file);
        // Out of order, as a journal of several tools may hold them.
        return std::vector<datalog::ChangeMark>{
            {t + 18, "e", ""}, {t - 1, "early", ""}, {t, "a", ""},         {t + 2, "b", ""},
            {t + 6, "c", ""},  {t + 17, "d", ""},    {t + 19, "late", ""},
        };
    });
    ASSERT_EQ(session.openFile(path), LogFileError::None);
    using Marks = std::vector<std::pair<std::time_t, std::string>>;
    EXPECT_EQ(narrow.markers, (Marks{{t, "a"}, {t, "b"}}));
    // Record 3 is charted only as the first column of the window from 3, so c appears only there.
    session.moveTo(3);
    EXPECT_EQ(narrow.markers, (Marks{{t + 6, "c"}})) << "the later record of a shared second";
    session.moveTo(7);
    EXPECT_EQ(narrow.markers, (Marks{{t + 15, "d"}, {t + 18, "e"}}));
    EXPECT_EQ(asked, std::vector<std::string>{path}) << "asked once per file";

    // A file that cannot be opened keeps the marks of the one playing.
    EXPECT_EQ(session.openFile(root_.path() + "/missing.log"), LogFileError::CannotOpen);
    // After the failed open, the session still holds the playing file's marks, all seven,
    // including the two that are not drawn.
    EXPECT_EQ(session.changeMarks().size(), 7u);
}

// Each tick steps one record, and the window is reloaded on entering records 3 and 6. After record
// 7, the last one, the next tick goes back to record 1 in the window from 0 and pauses, which sets
// the timer interval to 0.
TEST_F(PlaybackTest, ForwardPlayCrossesWindowsAndRewindsToRecordOneAtTheEnd) {
    RecordingChart narrow(3);
    PlaybackSession session(narrow, display_);
    ASSERT_EQ(session.openFile(logOf(8)), LogFileError::None);
    session.play();
    // Play ticks every 100 ms, while the fast buttons tick every 5 ms.
    EXPECT_EQ(session.timerIntervalMs(), 100);
    std::vector<std::pair<int, int>> positionAndFirst;
    while (session.motion() != Motion::Paused) {
        EXPECT_EQ(session.tick(), LogFileError::None);
        positionAndFirst.push_back({session.position(), session.window().first});
    }
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {3, 3}, {4, 3},
                                                       {5, 3}, {6, 6}, {7, 6}, {1, 0}};
    EXPECT_EQ(positionAndFirst, expected);
    EXPECT_EQ(session.timerIntervalMs(), 0);
    EXPECT_EQ(session.windowLoads(), 5);
}

// Backward play steps down to record 0 and pauses there. Later ticks leave the position at 0.
TEST_F(PlaybackTest, BackwardPlayStopsAtRecordZero) {
    ASSERT_EQ(session_.openFile(logOf(5)), LogFileError::None);
    session_.moveTo(4);  // from the last record, backward play steps back
    session_.fastBackward();
    EXPECT_EQ(session_.timerIntervalMs(), 5);
    std::vector<int> positions;
    for (int tick = 0; tick < 7; ++tick) {
        session_.tick();
        positions.push_back(session_.position());
    }
    EXPECT_EQ(positions, (std::vector<int>{3, 2, 1, 0, 0, 0, 0}));
    EXPECT_EQ(session_.motion(), Motion::Paused);
    EXPECT_EQ(shownRecord(), 0);
}

// Stop goes to record 1, reloading the window from 0 when needed, and pauses.
TEST_F(PlaybackTest, ButtonsSetTheMotionAndStopRewindsToRecordOne) {
    ASSERT_EQ(session_.openFile(logOf(600)), LogFileError::None);
    session_.fastForward();
    EXPECT_EQ(session_.timerIntervalMs(), 5);
    session_.pause();
    EXPECT_EQ(session_.timerIntervalMs(), 0);
    session_.moveTo(550);
    session_.play();
    EXPECT_EQ(session_.stop(), LogFileError::None);
    EXPECT_EQ(session_.position(), 1);
    EXPECT_EQ(session_.window().first, 0);
    EXPECT_EQ(session_.motion(), Motion::Paused);

    // A one-record file has only record 0, so reaching its end leaves play at 0 and paused.
    PlaybackSession single(chart_, display_);
    ASSERT_EQ(single.openFile(logOf(1, "one.log")), LogFileError::None);
    single.play();
    single.tick();
    EXPECT_EQ(single.position(), 0) << "a one-record file has no record 1";
    EXPECT_EQ(single.motion(), Motion::Paused);
}

// A file without a whole record is refused: no file is loaded, play starts no timer, and the chart
// is never cleared.
TEST_F(PlaybackTest, FileWithoutRecordsOrUnreadableIsAnErrorAndChangesNothing) {
    EXPECT_EQ(session_.openFile(logOf(0, "empty.log")), LogFileError::NoWholeRecord);
    EXPECT_FALSE(session_.hasFile());
    session_.play();
    EXPECT_EQ(session_.timerIntervalMs(), 0) << "nothing to play";
    EXPECT_EQ(chart_.clears, 0);

    const std::string good = logOf(20);
    ASSERT_EQ(session_.openFile(good), LogFileError::None);
    session_.moveTo(12);
    // A failed open keeps the previous file, its position and the chart, which was cleared once by
    // the good open.
    EXPECT_EQ(session_.openFile(root_.path() + "/missing.log"), LogFileError::CannotOpen);
    EXPECT_EQ(session_.path(), good);
    EXPECT_EQ(session_.position(), 12);
    EXPECT_EQ(chart_.clears, 1);
}

// Play Back refuses what the CSV export refuses, with the same words, and
// keeps the file it had.
TEST_F(PlaybackTest, FilesThatAreNotLogsAreRefusedAsTheCsvExportRefusesThem) {
    // Files that hold whole records but fail the log checks give NotALog. The cases are times in
    // 1911, all-zero records and times days apart. errorText is empty after a good open, and after
    // a refused open it equals exportLogToCsv's text for the same file.
    const std::string good = logOf(20);
    ASSERT_EQ(session_.openFile(good), LogFileError::None);
    EXPECT_EQ(session_.errorText(), "");
    const int clears = chart_.clears;
    struct Case {
        const char* what;
        std::vector<datalog::LiveSample> records;
    };
    std::vector<datalog::LiveSample> zeros(1000);  // a file of nothing but zero bytes
    const std::vector<Case> cases = {
        {"dates in 1911", datalog_test::numberedSamples(3, -1861920000)},
        {"all zeros", zeros},
        {"times three days apart",
         {datalog_test::sample(kFirstTime), datalog_test::sample(kFirstTime + 3 * 86400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case rewrites the same path, and writeLog truncates, so nothing from an earlier
        // case remains.
        const std::string path = root_.path() + "/bad.log";
        datalog_test::writeLog(path, c.records);
        EXPECT_EQ(session_.openFile(path), LogFileError::NotALog);
        std::ostringstream ignored;
        EXPECT_EQ(session_.errorText(), datalog::exportLogToCsv(path, ignored).errorText);
        EXPECT_EQ(session_.path(), good);
        EXPECT_EQ(chart_.clears, clears) << "the chart keeps what it showed";
    }
}

// Chart times are held at the largest time seen so far. Records at t, t+1, t-4, t-3 and t+2 are
// charted at t, t+1, t+1, t+1 and t+2.
TEST_F(PlaybackTest, TheTimeAxisNeverRunsBackwards) {
    const std::string path = root_.path() + "/clock-set-back.log";
    // The PC's clock went back 5 s after the second record.
    datalog_test::writeLog(path, {datalog_test::sample(kFirstTime, {{0, 0}}),
                                  datalog_test::sample(kFirstTime + 1, {{0, 1}}),
                                  datalog_test::sample(kFirstTime - 4, {{0, 2}}),
                                  datalog_test::sample(kFirstTime - 3, {{0, 3}}),
                                  datalog_test::sample(kFirstTime + 2, {{0, 4}})});
    ASSERT_EQ(session_.openFile(path), LogFileError::None);
    EXPECT_EQ(chart_.times, (std::vector<std::time_t>{kFirstTime, kFirstTime + 1, kFirstTime + 1,
                                                      kFirstTime + 1, kFirstTime + 2}));
    // The records keep their place and their values.
    session_.moveTo(2);
    // Record 2 is still shown with its own register values, at cursor column 3.
    session_.showPosition();
    EXPECT_EQ(shownRecord(), 2);
    EXPECT_EQ(chart_.cursor, 3);
}

// UTC makes the confirmed-time text independent of the machine's zone. Signed fields show a stored
// 65436 as 65436 - 65536 = -100. Word 76 gives a Settings stored mark whatever its values, and an
// unnamed word such as 120 or -1 is labelled by its number.
TEST(ChangeMarks, ReadTheSameForEveryWrite) {
    datalog_test::ScopedTimeZone utc("UTC0");
    const std::time_t confirmed = 1248955394;  // 12:03:14 UTC
    struct Case {
        int word;
        std::int32_t before, after;
        const char* label;
        const char* tooltip;
    };
    const Case cases[] = {
        {17, 4000, 4100, "max_flow", "Maximum Flow 4000 → 4100 (confirmed 12:03:14)"},
        {0, 1024, 1030, "stroke_gain", "LVDT Gain 1024 → 1030 (confirmed 12:03:14)"},
        // Signed words as the forms show them.
        {29, 400, 65436, "offset2",
         "Acceleration Schedule Slope 2 Offset 400 → -100 (confirmed "
         "12:03:14)"},
        // A word without a field goes by its name.
        {52, 7, 8, "flow_offset2", "flow_offset2 7 → 8 (confirmed 12:03:14)"},
        {76, 0, 9246, "stored", "Settings stored (confirmed 12:03:14)"},
        {120, 1, 2, "word 120", "Word 120 1 → 2 (confirmed 12:03:14)"},
        {-1, 1, 2, "word -1", "Word -1 1 → 2 (confirmed 12:03:14)"},
    };
    for (const Case& c : cases) {
        const datalog::ChangeMark mark =
            datalog::writeChangeMark(c.word, c.before, c.after, confirmed);
        EXPECT_EQ(mark.when, confirmed) << c.word;
        EXPECT_EQ(mark.label, c.label) << c.word;
        EXPECT_EQ(mark.tooltip, c.tooltip) << c.word;
    }
    // storeChangeMark gives the same tooltip as a write to word 76.
    EXPECT_EQ(datalog::storeChangeMark(confirmed).tooltip, "Settings stored (confirmed 12:03:14)");
}

// The dialog matches a day's files by the date text anywhere in the name. PlaybackStartFolder
// starts at the data folder, then remembers the folder of the last file opened, with its trailing
// slash.
TEST(PlaybackOpenFile, DayPatternAndStartFolder) {
    EXPECT_EQ(datalog::logFileDateText(2009, 7, 30), "2009_7_30");
    EXPECT_EQ(datalog::logFileDayPattern(2009, 7, 30), "*2009_7_30*.log");
    EXPECT_EQ(datalog::logFileDialogFilter(2009, 1, 2),
              "Log Files (*2009_1_2*.log);;All Files (*)");

    testsupport::TempRoot root;
    datalog::PlaybackStartFolder start;
    EXPECT_EQ(start.folder(), platform::dataFolder());
    start.remember("/media/usb/logs/SN7_2009_7_30_14.log");
    EXPECT_EQ(start.folder(), "/media/usb/logs/");
}

}  // namespace
