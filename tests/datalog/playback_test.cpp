// Playback without a dialog: which records a window holds, when the file is
// read, and where the position goes on the slider, the buttons and the timer.
#include "datalog/playback.h"

#include <gtest/gtest.h>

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

class RecordingChart : public datalog::PlaybackChart {
  public:
    explicit RecordingChart(int length) : length_(length) {}
    int windowLength() const override { return length_; }
    void clear() override {
        ++clears;
        times.clear();
        samples.clear();
    }
    void advanceWithTime(std::time_t recorded) override { times.push_back(recorded); }
    void setSample(double value, int trace) override { samples.push_back({value, trace}); }
    void setCursor(int index) override { cursor = index; }

    int clears = 0;
    std::vector<std::time_t> times;
    std::vector<std::pair<double, int>> samples;
    int cursor = -1;

  private:
    int length_;
};

class RecordingDisplay : public datalog::PlaybackDisplay {
  public:
    void showRegisters(const datalog::LiveRegisters& r) override { registers = r; }
    void showSoftwareVersion(const std::string& text) override { version = text; }

    datalog::LiveRegisters registers;
    std::string version;
};

class PlaybackTest : public ::testing::Test {
  protected:
    // A file of `count` records; record i holds i in register 0.
    std::string logOf(int count, const std::string& name = "SN7_2009_7_30_14.log") {
        const std::string path = root_.path() + "/" + name;
        datalog_test::writeLog(path, datalog_test::numberedSamples(count, kFirstTime));
        return path;
    }
    int shownRecord() const { return display_.registers[0]; }

    static constexpr std::int32_t kFirstTime = 1248955500;
    testsupport::TempRoot root_;
    RecordingChart chart_{500};
    RecordingDisplay display_;
    PlaybackSession session_{chart_, display_};
};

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
        EXPECT_EQ(chart_.samples.size(), 8u * static_cast<std::size_t>(lastCharted - c.first + 1));
        EXPECT_EQ(shownRecord(), c.last) << "the gauges show the window's last record";
        EXPECT_EQ(display_.version, "Software Ver : 2.8");
    }
}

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

TEST_F(PlaybackTest, ShowPositionPutsTheRecordOnTheGaugesAndTheCursorOnItsColumn) {
    ASSERT_EQ(session_.openFile(logOf(1200)), LogFileError::None);
    session_.moveTo(10);
    session_.showPosition();
    EXPECT_EQ(shownRecord(), 10);
    EXPECT_EQ(chart_.cursor, 11);
    session_.moveTo(750);
    session_.showPosition();
    EXPECT_EQ(shownRecord(), 750);
    EXPECT_EQ(chart_.cursor, 251);
}

TEST_F(PlaybackTest, ForwardPlayCrossesWindowsAndRewindsToRecordOneAtTheEnd) {
    RecordingChart narrow(3);
    PlaybackSession session(narrow, display_);
    ASSERT_EQ(session.openFile(logOf(8)), LogFileError::None);
    session.play();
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
    session_.showPosition();
    EXPECT_EQ(shownRecord(), 0);
}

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

    PlaybackSession single(chart_, display_);
    ASSERT_EQ(single.openFile(logOf(1, "one.log")), LogFileError::None);
    single.play();
    single.tick();
    EXPECT_EQ(single.position(), 0) << "a one-record file has no record 1";
    EXPECT_EQ(single.motion(), Motion::Paused);
}

TEST_F(PlaybackTest, FileWithoutRecordsOrUnreadableIsAnErrorAndChangesNothing) {
    EXPECT_EQ(session_.openFile(logOf(0, "empty.log")), LogFileError::NoWholeRecord);
    EXPECT_FALSE(session_.hasFile());
    session_.play();
    EXPECT_EQ(session_.timerIntervalMs(), 0) << "nothing to play";
    EXPECT_EQ(chart_.clears, 0);

    const std::string good = logOf(20);
    ASSERT_EQ(session_.openFile(good), LogFileError::None);
    session_.moveTo(12);
    EXPECT_EQ(session_.openFile(root_.path() + "/missing.log"), LogFileError::CannotOpen);
    EXPECT_EQ(session_.path(), good);
    EXPECT_EQ(session_.position(), 12);
    EXPECT_EQ(chart_.clears, 1);
}

// Play Back refuses what the CSV export refuses, with the same words, and
// keeps the file it had.
TEST_F(PlaybackTest, FilesThatAreNotLogsAreRefusedAsTheCsvExportRefusesThem) {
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
        const std::string path = root_.path() + "/bad.log";
        datalog_test::writeLog(path, c.records);
        EXPECT_EQ(session_.openFile(path), LogFileError::NotALog);
        std::ostringstream ignored;
        EXPECT_EQ(session_.errorText(), datalog::exportLogToCsv(path, ignored).errorText);
        EXPECT_EQ(session_.path(), good);
        EXPECT_EQ(chart_.clears, clears) << "the chart keeps what it showed";
    }
}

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
    session_.showPosition();
    EXPECT_EQ(shownRecord(), 2);
    EXPECT_EQ(chart_.cursor, 3);
}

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
