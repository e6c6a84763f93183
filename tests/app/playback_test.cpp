// Play Back from the main window: the dialog drives a recorded file through
// the main window's chart and gauges until Connect brings live values back.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QSlider>
#include <fstream>

#include "app/command_ids.h"
#include "app/monitor_view.h"
#include "datalog/live_sample.h"
#include "dialogs/playback_dialog.h"
#include "tests/app/main_window_fixture.h"
#include "widgets/trend_chart.h"

namespace {

using testsupport::MainWindowFixture;

// A log file of `records` samples: register 0 counts the records, register
// 11 holds version 2.8.
std::string writeLog(const std::string& path, int records, int extraBytes = 0) {
    // Binary mode with trunc, so a path used again starts empty and the record bytes are not
    // altered.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < records; ++i) {
        datalog::LiveSample sample;
        // Each record is one second after the one before.
        sample.time = 1248962700 + i;
        // Register 0 holds the record index, so the gauges can be checked against the slider
        // position.
        sample.registers[0] = static_cast<std::int16_t>(i);
        // 28 is what the status bar shows as "Software Ver : 2.8".
        sample.registers[11] = 28;
        const datalog::SampleBytes bytes = datalog::encodeSample(sample);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // Trailing bytes that are not a whole record: with 0 records this makes an unplayable file,
    // and with 30 it shows that export counts only whole records.
    out << std::string(static_cast<std::size_t>(extraBytes), 'x');
    return path;
}

class PlaybackFromMainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // composeFrame lays out the chart at this size before any playback is drawn onto it.
        f.window->resize(1280, 900);
        f.window->view().resize(1280, 800);
        f.window->view().composeFrame();  // lays the chart out
    }

    // Runs Play Back; `drive` acts in the open dialog as a person would.
    void playBack(const std::function<void(dialogs::PlaybackDialog&)>& drive) {
        f.window->setPlaybackDialogRunner(
            [&](QDialog& dialog) { drive(static_cast<dialogs::PlaybackDialog&>(dialog)); });
        f.window->command(app::cmd::kPlayBack);
    }

    MainWindowFixture f;
};

TEST_F(PlaybackFromMainWindow, ShowsARecordedFileOnTheChartAndGauges) {
    // 1200 records, so the slider range is 0 to 1199.
    const std::string file = writeLog(platform::dataFolder() + "SN22017_2009_7_30_14.log", 1200);
    std::vector<std::pair<QString, QString>> asked;  // start folder, filter
    playBack([&](dialogs::PlaybackDialog& dialog) {
        // While the dialog is open, polling has stopped and the port is closed.
        EXPECT_FALSE(f.window->link().polling());
        EXPECT_FALSE(f.port->isOpen());
        EXPECT_TRUE(f.window->playbackActive());
        dialog.datePicker().setDate(QDate(2009, 7, 30));
        // The picker shows year_month_day without padding, the same form used in log file names
        // and in the chooser's filter below.
        EXPECT_EQ(dialog.datePicker().text(), "2009_7_30");
        // Stands in for the open-file dialog; it records the start folder and filter it is given
        // and returns the log written above.
        dialog.setOpenFileChooser(
            [&](const QString&, const QString& folder, const QString& filter) {
                asked.emplace_back(folder, filter);
                return QString::fromStdString(file);
            });
        dialog.openFile();
        EXPECT_TRUE(dialog.slider().isEnabled());
        // The maximum is the last record index, 1200 - 1.
        EXPECT_EQ(dialog.slider().maximum(), 1199);
        EXPECT_EQ(dialog.slider().value(), 0);

        dialog.slider().setValue(700);
        f.window->view().composeFrame();
        // Moving the slider to 700 loads record 700, and its register 0 holds 700.
        EXPECT_EQ(f.state().liveRegisters[0], 700) << "the gauges show the record at the slider";
        EXPECT_EQ(f.window->statusText(1), "Software Ver : 2.8");

        dialog.play();
        EXPECT_TRUE(dialog.timerRunning());
        // Play steps on a 100 ms timer, and fast backward shortens it to 5 ms.
        EXPECT_EQ(dialog.timerInterval(), 100);
        dialog.fastBackward();
        EXPECT_EQ(dialog.timerInterval(), 5);
        dialog.pause();
        EXPECT_FALSE(dialog.timerRunning());
        dialog.stop();
        // After stop the slider rests at 1 and not at 0.
        EXPECT_EQ(dialog.slider().value(), 1);

        // The chooser is asked again; the checks below expect the data folder again.
        dialog.openFile();  // the second time starts where the first file was
    });
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].first.toStdString(), platform::dataFolder());
    EXPECT_TRUE(asked[0].second.contains("*2009_7_30*.log"));
    EXPECT_EQ(asked[1].first.toStdString(), platform::dataFolder());

    // Playback stays on the chart after the dialog closes, until Connect,
    // and the status bar says how to go live again.
    EXPECT_TRUE(f.window->playbackActive());
    // Part 2 of the status bar tells the user that a recording is shown and how to return to live
    // data.
    EXPECT_NE(f.window->statusText(2).indexOf("a recording; choose Connect to go live"), -1)
        << f.window->statusText(2).toStdString();
    // Composing a frame after the dialog has closed still works and draws the playback samples.
    const int framesBefore = f.window->view().framesComposed();
    f.window->view().composeFrame();
    EXPECT_EQ(f.window->view().framesComposed(), framesBefore + 1);
    EXPECT_GT(f.window->display().chart().samples().count(), 0);
    // Connect ends playback, empties the chart and starts polling again.
    f.window->command(app::cmd::kConnect);
    EXPECT_FALSE(f.window->playbackActive());
    EXPECT_EQ(f.window->display().chart().samples().count(), 0) << "Connect clears the chart";
    EXPECT_TRUE(f.window->link().polling());
    f.window->view().composeFrame();
    const widgets::ChartSamples& samples = f.window->display().chart().samples();
    // Composing a frame alone adds no point: slot (0, 0) stays NoData until a reply arrives.
    EXPECT_EQ(samples.status(0, 0), widgets::SampleStatus::NoData) << "painting adds no point";
    // runUntil lets the event loop run until the first live reply adds a point.
    ASSERT_TRUE(f.runUntil([&] { return samples.count() >= 1; })) << "replies add live points";
    EXPECT_EQ(samples.status(0, 0), widgets::SampleStatus::Valid);
}

TEST_F(PlaybackFromMainWindow, SaysWhenAFileCannotBePlayed) {
    // No records and 20 stray bytes: the file opens but holds no whole record.
    const std::string partial = writeLog(platform::dataFolder() + "SN1_2009_7_30_9.log", 0, 20);
    playBack([&](dialogs::PlaybackDialog& dialog) {
        dialog.setOpenFileChooser([&](const QString&, const QString&, const QString&) {
            return QString::fromStdString(partial);
        });
        dialog.openFile();
        EXPECT_TRUE(dialog.message().contains("This log file holds no whole record."));
        // A failed open leaves the slider disabled.
        EXPECT_FALSE(dialog.slider().isEnabled());

        dialog.setOpenFileChooser([](const QString&, const QString&, const QString&) {
            return QString("/nonexistent/SN1_2009_7_30_9.log");
        });
        dialog.openFile();
        EXPECT_TRUE(dialog.message().contains("This log file could not be opened."));

        // Cancelling the file dialog changes nothing.
        dialog.setOpenFileChooser(
            [](const QString&, const QString&, const QString&) { return QString(); });
        dialog.openFile();
        // After Cancel the message from the previous failed open is still shown.
        EXPECT_TRUE(dialog.message().contains("could not be opened"));
    });
}

TEST_F(PlaybackFromMainWindow, ExportsTheChosenFileAsCsv) {
    // 30 whole records followed by 10 stray bytes.
    const std::string file = writeLog(platform::dataFolder() + "SN5_2009_7_30_14.log", 30, 10);
    const std::string csv = platform::dataFolder() + "out.csv";
    playBack([&](dialogs::PlaybackDialog& dialog) {
        // Export before any file is open only asks for a file.
        dialog.exportCsv();
        EXPECT_TRUE(dialog.message().contains("Open a log file first"));
        dialog.setOpenFileChooser([&](const QString&, const QString&, const QString&) {
            return QString::fromStdString(file);
        });
        dialog.openFile();
        QString suggested;
        // Records the name the dialog suggests and saves to the test's CSV path.
        dialog.setSaveFileChooser([&](const QString&, const QString& name, const QString&) {
            suggested = name;
            return QString::fromStdString(csv);
        });
        dialog.exportCsv();
        // The suggested name is the log's own name with .csv in place of .log.
        EXPECT_TRUE(suggested.endsWith("SN5_2009_7_30_14.csv"));
        EXPECT_TRUE(dialog.message().contains("Exported 30 records"))
            << dialog.message().toStdString();
    });
    std::ifstream in(csv);
    int lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
    }
    // 31 lines is one header plus the 30 whole records; the 10 stray bytes add no row.
    EXPECT_EQ(lines, 31) << "a header and one row per whole record";
}

}  // namespace
