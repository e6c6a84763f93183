// The main window against the controller simulator on a pseudo-terminal.
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <fstream>
#include <sstream>

#include "app/command_ids.h"
#include "datalog/log_reader.h"
#include "serial/comm_config.h"
#include "tests/app/main_window_fixture.h"

namespace {

using app::cmd::kConnect;
using app::cmd::kDisconnect;
using testsupport::MainWindowFixture;
using testsupport::TempRoot;

// The requests the simulator heard, in order: "SUB" for a wake-up byte, "L"
// for a live read, "S<n>" for a settings read of n registers.
std::vector<std::string> wireSequence(const std::string& simLog) {
    std::vector<std::string> heard;
    std::istringstream lines(simLog);
    std::string line;
    while (std::getline(lines, line)) {
        // Only lines holding the received marker count; every other line of the log is skipped.
        const auto at = line.find("<- ");
        if (at == std::string::npos) {
            continue;
        }
        const std::string what = line.substr(at + 3);
        // rfind with position 0 is true only when the text starts with the prefix.
        if (what.rfind("SUB", 0) == 0) {
            heard.push_back("SUB");
        } else if (what.rfind(":0103000000", 0) == 0) {
            heard.push_back("L");
        } else if (what.rfind(":01030064", 0) == 0) {
            // The four characters after the nine-character settings prefix are the register count
            // in hex, so 0078 becomes S120.
            heard.push_back("S" + std::to_string(std::stoi(what.substr(9, 4), nullptr, 16)));
        }
    }
    return heard;
}

// Each parameter is a software version and the size in words of that version's settings block.
class MainWindowWire : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(MainWindowWire, WakesUpReadsTheSettingsBlockThenPollsLive) {
    const auto [version, words] = GetParam();
    MainWindowFixture f(version);
    // The simulator is linked as COM2 before start-up, so start-up opens the port.
    ASSERT_TRUE(f.portReady);
    // At start-up the poll period is 300 ms; after a reconnect it becomes 200 ms.
    EXPECT_EQ(f.window->link().pollPeriod(), 300);
    ASSERT_TRUE(f.runUntil([&] {
        // 23 entries: four wake-up and live pairs, six wake-up and settings pairs, then three live
        // reads.
        return f.settledNow() && wireSequence(f.sim->errorOutput()).size() >= 4 * 2 + 6 * 2 + 3;
    }));

    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        expected.insert(expected.end(), {"SUB", "L"});
    }
    for (int i = 0; i < 6; ++i) {
        expected.insert(expected.end(), {"SUB", "S" + std::to_string(words)});
    }
    expected.insert(expected.end(), {"L", "L", "L"});
    std::vector<std::string> heard = wireSequence(f.sim->errorOutput());
    // Truncating to the expected length compares only the start of the conversation, however many
    // live reads followed it.
    heard.resize(expected.size());
    EXPECT_EQ(heard, expected);

    // The working copy holds the block, each word followed by one blank.
    const std::string calib = TempRoot::readFile(platform::settingsWorkingCopyPath());
    std::istringstream in(calib);
    int count = 0;
    for (int word = 0; in >> word;) {
        ++count;
    }
    EXPECT_EQ(count, words);
    EXPECT_EQ(calib.back(), ' ');
    EXPECT_EQ(f.state().settingsWordCount, words);

    // Word 19 of the image is the serial number shown in part 0.
    EXPECT_EQ(f.window->statusText(0).toStdString(),
              "KFR22 S/N : " + std::to_string(f.image()[19]));
    char version_text[32];
    // The version in tenths is printed with one decimal, so 28 gives Software Ver : 2.8.
    std::snprintf(version_text, sizeof version_text, "Software Ver : %.1f", version / 10.0);
    EXPECT_EQ(f.window->statusText(1).toStdString(), version_text);
    // Part 3 shows the manual clock's reading with a leading blank and no zero padding in its
    // fields.
    EXPECT_EQ(f.window->statusText(3).toStdString(), " 7/30/2009  14:5:0");
}

// One run per version, each with its own fixture and simulator.
INSTANTIATE_TEST_SUITE_P(Versions, MainWindowWire,
                         ::testing::Values(std::pair{25, 76}, std::pair{26, 81},
                                           std::pair{28, 120}));

int recordsIn(const std::string& path) {
    // Zero when the file is missing or cannot be opened, so a predicate can poll it before the
    // file exists.
    datalog::LogFileReader reader(path);
    return reader.isOpen() ? static_cast<int>(reader.recordCount()) : 0;
}

TEST(MainWindowLog, OneRecordPerHandledReplyAndANewFileEachHour) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    // The serial number comes from the valve's settings, so the file names are known only after
    // settling.
    const int serial = f.state().serialNumber;
    const std::string hour14 =
        platform::dataFolder() + "SN" + std::to_string(serial) + "_2009_7_30_14.log";
    // The wake-up samples before the first settings reply wait for the
    // serial number and are filed under it, not under 0.
    EXPECT_FALSE(std::ifstream(platform::dataFolder() + "SN0_2009_7_30_14.log").good());
    const int before = recordsIn(hour14);
    EXPECT_GE(before, 5) << "four wake-up samples and the settings replies";
    // Three more records show that live replies keep being logged as they are handled.
    ASSERT_TRUE(f.runUntil([&] { return recordsIn(hour14) >= before + 3; }));

    // The hour changes between two samples: the next goes to a new file.
    f.clock.reading = {1248966000, 2009, 7, 30, 15, 0, 0};
    const std::string hour15 =
        platform::dataFolder() + "SN" + std::to_string(serial) + "_2009_7_30_15.log";
    ASSERT_TRUE(f.runUntil([&] { return recordsIn(hour15) >= 2; }));

    // Logging off: the file is still opened (created), nothing is appended.
    f.window->command(app::cmd::kLogDisable);
    EXPECT_FALSE(f.window->action(app::cmd::kLogEnable)->isChecked());
    EXPECT_TRUE(f.window->action(app::cmd::kLogDisable)->isChecked());
    f.clock.reading = {1248969600, 2009, 7, 30, 16, 0, 0};
    const std::string hour16 =
        platform::dataFolder() + "SN" + std::to_string(serial) + "_2009_7_30_16.log";
    // The hour-16 file is created even with logging off, so the hourly switch still runs.
    ASSERT_TRUE(f.runUntil([&] { return std::ifstream(hour16).good(); }));
    // 700 ms at the 300 ms start-up pace lets at least two replies arrive, and none of them may be
    // appended.
    f.runUntil([] { return false; }, 700);
    EXPECT_EQ(recordsIn(hour16), 0);
    f.window->command(app::cmd::kLogEnable);
    ASSERT_TRUE(f.runUntil([&] { return recordsIn(hour16) >= 1; }));
}

TEST(MainWindowWatchdog, WarnsOnceAfterTwentySecondsOfSilence) {
    MainWindowFixture f(28, {"--silent-after", "12"});
    // Twelve replies take the cycle through wake-up and settings; then the
    // controller falls silent while the requests go on.
    const auto requestsHeard = [&] {
        std::size_t n = 0;
        for (const auto& what : wireSequence(f.sim->errorOutput())) {
            // Wake-up bytes are not counted, only live and settings reads.
            n += what == "SUB" ? 0 : 1;
        }
        return n;
    };
    // Twelve answered, and the thirteenth waiting for its reply.
    ASSERT_TRUE(f.runUntil([&] { return requestsHeard() >= 13; }));
    EXPECT_EQ(f.window->link().phase(), app::LinkPhase::Live);
    // Just over twenty seconds on the manual clock with no reply since the last answered request.
    f.clock.ms += 20001;  // twenty seconds pass without a reply
    ASSERT_TRUE(f.runUntil([&] { return f.boxes.count("Communication Time-Out") == 1; }));
    EXPECT_FALSE(f.window->link().polling());
    const auto& box = f.boxes.boxes.back();
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.icon, dialogs::BoxIcon::Warning);
    EXPECT_EQ(box.owner, f.window.get());
    // Pumps events so that a second warning would have had time to appear.
    f.runUntil([] { return false; }, 600);
    EXPECT_EQ(f.boxes.count("Communication Time-Out"), 1u) << "shown once: polling stopped";
}

TEST(MainWindowConnect, ReconnectsAfterDisconnect) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    f.window->command(kDisconnect);
    EXPECT_FALSE(f.window->link().polling());
    EXPECT_FALSE(f.port->isOpen());

    f.clock.ms += 60000;  // a long pause does not trip the watchdog at Connect
    f.window->command(kConnect);
    EXPECT_TRUE(f.port->isOpen());
    EXPECT_TRUE(f.window->link().polling());
    // After Connect the poll period is 200 ms, faster than the 300 ms start-up pace.
    EXPECT_EQ(f.window->link().pollPeriod(), 200);
    const std::int64_t reconnectedAt = f.clock.ms;
    f.clock.ms += 100;
    // Because the clock moved first, any reply after Connect stamps a time later than
    // reconnectedAt.
    ASSERT_TRUE(f.runUntil([&] { return f.state().lastResponseMs > reconnectedAt; }));
    EXPECT_EQ(f.boxes.count("Communication Time-Out"), 0u);
}

TEST(MainWindowCommPort, APortThatCannotBeOpenedSaysConnectionFailed) {
    MainWindowFixture f;
    // The first handler fills the Comm Port dialog with port 7 and address 5; the second accepts
    // the properties dialog that follows.
    testsupport::DialogAnswerer answerer({
        [](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("edit118")->setText("7");
            dialog.findChild<QLineEdit*>("edit134")->setText("5");
            dialog.accept();
        },
        [](QDialog& properties) { properties.accept(); },
    });
    f.window->command(app::cmd::kCommPort);
    EXPECT_EQ(answerer.answered(), 2u);
    // COM7 has no link in the port folder, so opening it fails while the choice itself is kept.
    EXPECT_EQ(f.window->link().portName(), "COM7");
    EXPECT_EQ(f.state().deviceAddress, 5);
    EXPECT_FALSE(f.port->isOpen());
    ASSERT_EQ(f.boxes.count("Connection failed."), 1u);
    EXPECT_EQ(f.boxes.boxes.back().caption, "Communication Timeout");
    EXPECT_EQ(TempRoot::readFile(serial::commConfigPath()), "COM7 5") << "the address is kept";
    EXPECT_FALSE(f.window->link().polling());
}

TEST(MainWindowCommPort, ANewPortStartsANewSettingsPhase) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    testsupport::DialogAnswerer answerer({
        [](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("edit118")->setText("2");
            dialog.findChild<QLineEdit*>("edit134")->setText("1");
            dialog.accept();
        },
        [](QDialog& properties) { properties.reject(); },
    });
    f.window->command(app::cmd::kCommPort);
    EXPECT_TRUE(f.port->isOpen());
    // Choosing a port restarts the settings read at once, before the event loop runs again.
    EXPECT_TRUE(f.window->link().readingSettings());
    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    // With address 1 the file holds just the port name, while in the COM7 case address 5 was saved
    // after it.
    EXPECT_EQ(TempRoot::readFile(serial::commConfigPath()), "COM2");
}

TEST(MainWindowStartUp, TellsWhyThePortCannotBeOpened) {
    MainWindowFixture f(28, {}, false);
    EXPECT_FALSE(f.portReady);
    // The only box is the start-up notice, which says that the device does not exist.
    ASSERT_EQ(f.boxes.boxes.size(), 1u);
    EXPECT_EQ(f.boxes.boxes[0].caption, "Notice");
    EXPECT_EQ(f.boxes.boxes[0].icon, dialogs::BoxIcon::Warning);
    EXPECT_NE(f.boxes.boxes[0].text.find("does not exist"), std::string::npos);
    EXPECT_FALSE(f.window->link().polling()) << "nothing polls without a port";
}

// A refused comm_config.dat opens nothing, not even the default COM2 the
// simulator answers on, and the status bar says why and where to choose.
TEST(MainWindowStartUp, ARefusedCommConfigOpensNoPort) {
    // A control character makes the port name unprintable, so start-up refuses the file even
    // though COM2 is linked and the simulator is running.
    MainWindowFixture f(28, {}, true, std::string("COM\x01\n"));
    EXPECT_FALSE(f.portReady);
    EXPECT_FALSE(f.port->isOpen());
    ASSERT_EQ(f.boxes.boxes.size(), 1u);
    EXPECT_NE(f.boxes.boxes[0].text.find("not printable"), std::string::npos);
    const std::string status = f.window->statusText(2).toStdString();
    EXPECT_NE(status.find("comm_config.dat holds characters that are not printable, so no port "
                          "was opened; choose one in Setup > Comm Port"),
              std::string::npos)
        << status;
    f.runUntil([] { return false; }, 300);
    // The simulator logged no received line, so neither a wake-up byte nor a read reached it.
    EXPECT_EQ(f.sim->errorOutput().find("<-"), std::string::npos) << "nothing was sent";

    // Connect without a chosen port says so, and still opens nothing.
    f.window->command(kConnect);
    EXPECT_FALSE(f.port->isOpen());
    EXPECT_NE(f.boxes.boxes.back().text.find("No communication port is chosen"), std::string::npos)
        << f.boxes.boxes.back().text;
}

TEST(MainWindowStartUp, UsesThePortNamedInCommConfig) {
    // No simulator is needed; only the chosen name and its device path are checked.
    MainWindowFixture f(28, {}, false, "COM9\n");
    EXPECT_EQ(f.window->link().portName(), "COM9");
    // COM9 maps to /dev/ttyS8, one below the port number.
    EXPECT_EQ(f.port->devicePath(), "/dev/ttyS8");
}

TEST(MainWindowKeys, EscapeExitsAtOnceAndClosingAsksFirst) {
    MainWindowFixture f;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key to the window synchronously.
    QApplication::sendEvent(f.window.get(), &escape);
    ASSERT_TRUE(f.runUntil([&] { return !f.exitCodes.empty(); }));
    // Escape reports exit code 0 through the fixture's exit handler.
    EXPECT_EQ(f.exitCodes, std::vector<int>{0});

    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    // The recorder answers the next question box with No, so close() is refused.
    f.boxes.answerWith(dialogs::BoxAnswer::No);
    EXPECT_FALSE(f.window->close());
    ASSERT_EQ(f.boxes.count("Are you sure you want to close window?"), 1u);
    EXPECT_EQ(f.boxes.boxes.back().caption, "Confirm Window Close");
    // A refused close leaves polling running.
    EXPECT_TRUE(f.window->link().polling());

    f.boxes.answerWith(dialogs::BoxAnswer::Yes);
    EXPECT_TRUE(f.window->close());
    EXPECT_FALSE(f.window->link().polling());
    f.runUntil([&] { return f.quits > 0; });
    EXPECT_EQ(f.quits, 1) << "the program ends once its window is gone";
    EXPECT_FALSE(std::ifstream(platform::settingsWorkingCopyPath()).good())
        << "the working copy is deleted with the window";
}

TEST(MainWindowReplies, CorruptLinesAreCountedNotStored) {
    // The simulator corrupts the checksum of every third reply.
    MainWindowFixture f(28, {"--bad-lrc-every", "3"});
    ASSERT_TRUE(f.runUntil([&] {
        // Waits for at least two checksum rejections and a settled link, so the settings read
        // completes despite the corrupt replies.
        return f.window->link().queue().rejections().of(modbus::ReplyFault::BadLrc) >= 2 &&
               f.settledNow();
    }));
    // Every settings reply that was kept passed its checks.
    EXPECT_GT(f.image()[19], 0);
    // The rejection summary is in the tooltip of status part 3.
    EXPECT_NE(
        f.window->statusBar()->findChild<QLabel*>("statusPart3")->toolTip().indexOf("bad checksum"),
        -1);
}

}  // namespace
