// The main window keeps the link by itself: a new settings phase at every
// Connect, a port that is missing or unplugged waited for and reconnected,
// the line lent to one tool at a time, and values that are not live never
// passing for live ones.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <cstdio>
#include <sstream>

#include "app/command_ids.h"
#include "app/link/read_back_check.h"
#include "app/main_window.h"
#include "datalog/live_sample.h"
#include "tests/app/main_window_fixture.h"

namespace {

using app::LinkStatus;
using app::cmd::kConnect;
using app::cmd::kDisconnect;
using testsupport::MainWindowFixture;
using testsupport::SimProcess;
using testsupport::TempRoot;

// True only when the link is Live and has read the valve's settings during the current connection,
// not just any earlier one.
bool settled(MainWindowFixture& f) {
    return f.settledNow();
}

// Part 2 of the status bar, where the tests read why a value is not live: waiting, hung up,
// reconnected and logging notices.
std::string notice(MainWindowFixture& f) {
    return f.window->statusText(2).toStdString();
}

// The reason a value is not live is read off the status bar, so on a
// full-size window it must not be cut off by the next part.
void expectWholeNoticeShown(MainWindowFixture& f) {
    // The width check assumes a full-size window, and the label is measured only after show() and
    // one event pass have laid it out.
    f.window->resize(1920, 1080);
    f.window->show();
    QCoreApplication::processEvents();
    const auto* label = f.window->statusBar()->findChild<QLabel*>("statusPart2");
    ASSERT_NE(label, nullptr);
    // The label must be at least as wide as its text drawn in its own font, so that no character
    // of the notice is clipped.
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
        << label->text().toStdString();
    EXPECT_EQ(label->toolTip().toStdString(), label->text().toStdString())
        << "a narrow window still shows it on hover";
    f.window->hide();
}

// Options for a simulator linked as COM2 in the program's port folder, the port the window opens
// by default; unlike the fixture's own simulator, it adds neither --log-requests nor writeLog.
SimProcess::Options simAtCom2(std::vector<std::string> arguments = {}, int version = 28) {
    SimProcess::Options options;
    options.linkPath = platform::portLinkFolder() + "COM2";
    options.extraArguments = std::move(arguments);
    options.softwareVersion = version;
    return options;
}

// Counts the whitespace-separated integers in a file; reading stops at the first token that is not
// an integer, so 120 words followed by a trailing blank count as 120.
int wordsIn(const std::string& path) {
    std::istringstream in(TempRoot::readFile(path));
    int count = 0;
    for (int word = 0; in >> word;) {
        ++count;
    }
    return count;
}

TEST(MainWindowLink, ASwappedValveIsReadAgainAtConnectAndItsSamplesFollowIt) {
    MainWindowFixture f(28, {}, false);
    // The fixture starts no simulator here, so the test owns one it can replace with a valve of
    // another serial number.
    auto sim = std::make_unique<SimProcess>(simAtCom2({"--serial", "111"}));
    f.window->command(kConnect);
    ASSERT_TRUE(f.runUntil([&] { return settled(f) && f.state().serialNumber == 111; }));
    // The log path carries the serial number only once this valve's first sample has been filed.
    ASSERT_TRUE(
        f.runUntil([&] { return f.window->lastLogPath().find("111") != std::string::npos; }));

    f.window->command(kDisconnect);
    // Taken after Disconnect, so the first valve's file is complete before the swap and any later
    // write to it would show.
    const std::string firstValveLog = f.window->lastLogPath();
    const std::string firstValveRecords = TempRoot::readFile(firstValveLog);
    sim.reset();  // the valve is swapped on the bench
    sim = std::make_unique<SimProcess>(simAtCom2({"--serial", "222"}));
    f.window->command(kConnect);
    ASSERT_TRUE(f.runUntil([&] { return settled(f) && f.state().serialNumber == 222; }));
    ASSERT_TRUE(
        f.runUntil([&] { return f.window->lastLogPath().find("222") != std::string::npos; }));
    EXPECT_EQ(TempRoot::readFile(firstValveLog), firstValveRecords)
        << "not one of the new valve's samples went into the old valve's file";
    EXPECT_TRUE(QDir(QString::fromStdString(platform::dataFolder())).entryList({"SN0_*"}).isEmpty())
        << "samples before the first settings read wait for the serial number";
    EXPECT_EQ(f.window->statusText(0).toStdString(), "KFR22 S/N : 222");
}

// The adapter moves from a 2.5 valve to a 2.8 one and back: each
// reconnect reads the version first and the settings at that valve's size.
TEST(MainWindowLink, AValveOfAnotherVersionIsReadAtItsOwnSizeAfterAReconnect) {
    MainWindowFixture f(25, {}, false);
    // At version 25 the block is 76 words; at version 28 it is 120, as the loop below checks.
    auto sim = std::make_unique<SimProcess>(simAtCom2({}, 25));
    f.window->command(kConnect);
    ASSERT_TRUE(f.runUntil([&] { return settled(f); }));
    EXPECT_EQ(f.window->link().image().wordCount(), 76);
    // It goes to 2.8 and then back to 2.5, so the image is refilled once larger and once smaller
    // than the block already held.
    for (const auto& [version, words] : {std::pair{28, 120}, std::pair{25, 76}}) {
        sim.reset();  // unplugged: the line hangs up
        // The hang-up must be noticed before the new simulator appears, so that the waiting-port
        // path finds it rather than the old open line.
        ASSERT_TRUE(f.runUntil([&] { return f.window->link().waitingForPort(); }));
        sim = std::make_unique<SimProcess>(simAtCom2({}, version));
        // words is a structured binding, so it is copied into the capture by name.
        ASSERT_TRUE(f.runUntil([&, words = words] {
            if (f.window->link().waitingForPort()) {
                // Moving the manual clock one second before each check lets the port search run on
                // each predicate pass instead of waiting on real time.
                f.clock.ms += 1000;
                f.window->link().checkWaitingPort();
            }
            return settled(f) && f.window->link().image().wordCount() == words;
        })) << notice(f);
        EXPECT_EQ(f.state().settingsWordCount, words);
        // The working copy on disk is rewritten at the new valve's size, not left at the previous
        // one's.
        EXPECT_EQ(wordsIn(platform::settingsWorkingCopyPath()), words);
    }
    EXPECT_EQ(f.boxes.count("Communication Time-Out"), 0u);
    // The one box is the start-up notice that COM2 was missing, since the fixture started without
    // a simulator.
    EXPECT_EQ(f.boxes.boxes.size(), 1u) << "only the start-up notice";
}

TEST(MainWindowLink, AMissingPortIsWaitedForAndMonitoringBeginsByItself) {
    MainWindowFixture f(28, {}, false);
    EXPECT_FALSE(f.window->link().polling()) << "no polling and no watchdog without a port";
    EXPECT_TRUE(f.window->link().waitingForPort());
    EXPECT_NE(notice(f).find("Not live since"), std::string::npos) << notice(f);
    EXPECT_NE(notice(f).find("waiting for COM2"), std::string::npos) << notice(f);

    // Twenty silent seconds stack no time-out box on the start-up notice.
    f.clock.ms += 30000;
    // An always-false predicate only pumps events for 300 ms so that any timer can fire; the
    // result is ignored.
    f.runUntil([] { return false; }, 300);
    EXPECT_EQ(f.boxes.count("Communication Time-Out"), 0u);

    // The simulator appears only after start-up, like a port plugged in later.
    SimProcess sim(simAtCom2());
    // One second on the manual clock before the look, as in the reconnect loops elsewhere in this
    // file.
    f.clock.ms += 1000;
    f.window->link().checkWaitingPort();
    ASSERT_TRUE(f.runUntil([&] { return settled(f) && f.window->linkStatus().live(); }));
    EXPECT_NE(notice(f).find("Reconnected to COM2"), std::string::npos) << notice(f);
    EXPECT_EQ(f.boxes.boxes.size(), 1u) << "only the start-up notice";
}

TEST(MainWindowLink, AnUnpluggedAdapterIsReconnectedWithoutAClick) {
    // The simulator drops its link every four seconds for 300 ms, so a hang-up comes while the
    // window is already live.
    MainWindowFixture f(28, {"--unplug-every", "4s", "--unplug-for", "300ms"});
    ASSERT_TRUE(f.runUntil([&] { return settled(f) && f.window->linkStatus().live(); }));
    ASSERT_TRUE(f.runUntil([&] { return f.window->link().waitingForPort(); }));
    EXPECT_FALSE(f.window->link().polling());
    EXPECT_NE(notice(f).find("hung up"), std::string::npos) << notice(f);
    expectWholeNoticeShown(f);
    // Each second of the clock lets the window look for the port once.
    ASSERT_TRUE(f.runUntil([&] {
        if (f.window->link().waitingForPort()) {
            f.clock.ms += 1000;
            f.window->link().checkWaitingPort();
        }
        return f.window->linkStatus().live();
    })) << notice(f);
    // Polling resumes by itself once the port is back.
    EXPECT_TRUE(f.window->link().polling());
    EXPECT_NE(notice(f).find("Reconnected"), std::string::npos) << notice(f);
    EXPECT_TRUE(f.boxes.boxes.empty()) << "no box to click away";
}

TEST(MainWindowLink, ConnectWithoutAPortSaysWhyAtOnce) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settled(f); }));
    f.window->command(kDisconnect);
    EXPECT_NE(notice(f).find("disconnected"), std::string::npos);
    // Removing the simulator removes the COM2 link, so Connect finds no device.
    f.sim.reset();
    // The count is taken before Connect, so the check holds whatever boxes earlier steps raised.
    const std::size_t before = f.boxes.boxes.size();
    f.window->command(kConnect);
    ASSERT_EQ(f.boxes.boxes.size(), before + 1) << "at once, not twenty seconds later";
    EXPECT_NE(f.boxes.boxes.back().text.find("does not exist"), std::string::npos);
    EXPECT_FALSE(f.window->link().polling());
    // Thirty seconds on the manual clock is past the twenty-second watchdog, which must stay quiet
    // while nothing polls.
    f.clock.ms += 30000;
    f.runUntil([] { return false; }, 300);
    EXPECT_EQ(f.boxes.boxes.size(), before + 1) << "no second box stacks on the first";
}

TEST(MainWindowLink, CancelInCommPortKeepsMonitoring) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settled(f); }));
    // The handler presses Cancel on the Comm Port dialog.
    testsupport::DialogAnswerer answerer({[](QDialog& dialog) { dialog.reject(); }});
    f.window->command(app::cmd::kCommPort);
    // command() returns only after the modal dialog has closed, so the count is final here.
    EXPECT_EQ(answerer.answered(), 1u);
    EXPECT_TRUE(f.window->link().polling());
    // lastResponseMs is stamped from the manual clock; after moving it 100 ms, any later reply
    // stamps a larger value, which shows replies still arrive.
    const std::int64_t at = f.state().lastResponseMs;
    f.clock.ms += 100;
    ASSERT_TRUE(f.runUntil([&] { return f.state().lastResponseMs > at; }));
}

// A technician must see the valve respond while a tool is open, and the
// hourly log must have no hole during service.
TEST(MainWindowLink, AToolOpenLeavesMonitoringAndLoggingRunning) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settled(f); }));
    // Counts the live-read requests in the simulator's log, searching again from one character
    // past each match.
    const auto liveReads = [&] {
        const std::string log = f.sim->errorOutput();
        std::size_t n = 0;
        for (std::size_t at = log.find("<- :010300000014"); at != std::string::npos;
             at = log.find("<- :010300000014", at + 1)) {
            ++n;
        }
        return n;
    };
    // Whole records in the current log file; integer division ignores a record still being
    // written.
    const auto records = [&] {
        return TempRoot::readFile(f.window->lastLogPath()).size() / datalog::kLiveSampleSize;
    };
    for (const int command : {app::cmd::kCalibrationData, app::cmd::kUploadSettings}) {
        std::size_t readsWhileOpen = 0;
        std::size_t recordsWhileOpen = 0;
        // Runs inside the tool's modal loop: it takes the counts, pumps two seconds of events with
        // the tool open, takes the differences and then cancels.
        testsupport::DialogAnswerer answerer({[&](QDialog& dialog) {
            const std::size_t reads = liveReads();
            const std::size_t logged = records();
            f.runUntil([] { return false; }, 2000);
            readsWhileOpen = liveReads() - reads;
            recordsWhileOpen = records() - logged;
            dialog.reject();
        }});
        f.window->command(command);
        ASSERT_EQ(answerer.answered(), 1u);
        // Two seconds at three polls a second (the start-up pace).
        EXPECT_GE(readsWhileOpen, 5u) << command;
        EXPECT_GE(recordsWhileOpen, 5u) << command;
        EXPECT_TRUE(f.window->link().polling());
        EXPECT_EQ(f.window->link().phase(), app::LinkPhase::Live)
            << "closing it reconnects nothing";
    }
}

TEST(MainWindowLink, ALogFileThatCannotBeWrittenIsReportedOnceAndItsResumeToo) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return !f.window->lastLogPath().empty(); }));
    // The manual clock's hour does not change here, so the next samples go to this same path.
    const std::string path = f.window->lastLogPath();
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // A folder at the file's path makes every attempt to open the file for writing fail until the
    // folder is removed.
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);  // a folder where the log file goes
    ASSERT_TRUE(f.runUntil([&] { return notice(f).find("Logging failed") != std::string::npos; }));
    EXPECT_TRUE(f.boxes.boxes.empty()) << "said in the status bar, not a box per record";
    // Removing the folder lets the next sample create the file again.
    ASSERT_EQ(::rmdir(path.c_str()), 0);
    ASSERT_TRUE(f.runUntil([&] { return notice(f).find("Logging resumed") != std::string::npos; }));
}

}  // namespace

namespace {

TEST(MainWindowScale, TheDisplayScaleNeverReachesTheValvesSettings) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return settled(f); }));
    // auto deduces a value type, so this is a copy of the image from before the dialog, not a
    // reference that would follow later changes.
    const auto valve = f.image();
    testsupport::DialogAnswerer answerer({[](QDialog& dialog) {
        // The scaling dialog is given 10 and 9000 in its two fields and then accepted.
        dialog.findChild<QLineEdit*>("edit118")->setText("10");
        dialog.findChild<QLineEdit*>("edit134")->setText("9000");
        dialog.accept();
    }});
    f.window->command(app::cmd::kScalingSetting);
    ASSERT_EQ(answerer.answered(), 1u);
    // The settings image, and so every later write to the valve, keeps the
    // valve's own max_flow and min_flow.
    EXPECT_EQ(f.image()[17], valve[17]);
    EXPECT_EQ(f.image()[18], valve[18]);
}

TEST(ReadBackCheck, NamesEveryWordThatDiffersFromWhatWasConfirmed) {
    app::ReadBackCheck check;
    settings::SettingsImage readBack{};
    readBack[17] = 2500;
    readBack[27] = 65436;  // offset1 -100 as the valve holds it
    readBack[76] = 0;      // the store command word is never compared
    // Each pair is a word index and the value the valve confirmed; -100 and 65436 share one 16-bit
    // pattern, so word 27 matches and only word 17 is reported.
    check.expect("Calibration Data", {{17, 2600}, {27, -100}, {76, 0x1234}});
    // The message names word 17 as register 117, with its label.
    EXPECT_EQ(check.check(readBack, 120),
              "The valve's settings read back after Calibration Data differ from what it "
              "confirmed:\nMaximum Flow (register 117): confirmed 2600, read back 2500");
    EXPECT_EQ(check.check(readBack, 120), "") << "checked once, then forgotten";
    check.expect("Download", {{100, 5}});
    // Word 100 lies past the end of a 76-word block, so it is skipped rather than reported.
    EXPECT_EQ(check.check(readBack, 76), "") << "a word the valve does not have";
}

}  // namespace
