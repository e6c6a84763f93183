// Upload Settings (the Export Data dialog) and Download Setting (the Download
// Valve Settings dialog) driven offscreen through their object names, against
// the simulator: what reaches the wire, the backup, the journal, the working
// copy and what the dialogs say.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <fstream>
#include <sstream>

#include "app/command_ids.h"
#include "app/tools/download_tool.h"
#include "dialogs/file_chooser.h"
#include "history/event_log.h"
#include "platform/folders.h"
#include "settings/journal_reader.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"
#include "tests/app/main_window_fixture.h"

namespace {

using dialogs::BoxAnswer;
using settings::SettingsImage;
using testsupport::DialogAnswerer;
using testsupport::MainWindowFixture;
using testsupport::pumpUntil;
using testsupport::TempRoot;

// Splits at '\n'; getline leaves out an empty piece after a final newline.
std::vector<std::string> lines(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) {
        all.push_back(line);
    }
    return all;
}

// Answers the file dialogs with the next path and keeps what was asked.
class FileAnswers {
  public:
    // Installs a process-wide file chooser that records each request and answers with next.
    FileAnswers() {
        dialogs::setFileChooserHandler([this](const dialogs::FileRequest& request) {
            asked.push_back(request);
            return next;
        });
    }
    // Clears the handler so no later chooser call reaches a destroyed object.
    ~FileAnswers() { dialogs::setFileChooserHandler({}); }

    std::string next;
    std::vector<dialogs::FileRequest> asked;
};

// Looks for a label of that object name first, then a line edit.
QString textOf(QDialog& dialog, const char* name) {
    if (auto* label = dialog.findChild<QLabel*>(name)) {
        return label->text();
    }
    return dialog.findChild<QLineEdit*>(name)->text();
}

QPushButton& button(QDialog& dialog, const char* name) {
    return *dialog.findChild<QPushButton*>(name);
}

// The main window connected to a version 2.8 simulator that keeps a log of
// the writes it hears.
struct Bench {
    // writeLog is declared before f, so the path exists before f passes it to the simulator. The
    // process id keeps parallel test runs apart. ready is true once the first settings read has
    // settled.
    explicit Bench(std::vector<std::string> faults = {})
        : writeLog(::testing::TempDir() + "flowdeck_settings_writes_" + std::to_string(::getpid()) +
                   ".log"),
          f(28, withWriteLog(std::move(faults), writeLog)) {
        ready = f.runUntil([&] { return f.settledNow(); });
    }
    // Removes the simulator's write log so reruns start empty.
    ~Bench() { std::remove(writeLog.c_str()); }

    static std::vector<std::string> withWriteLog(std::vector<std::string> faults,
                                                 const std::string& path) {
        // Adds the simulator's --write-log option to the fault arguments.
        faults.insert(faults.end(), {"--write-log", path});
        return faults;
    }

    // One line per write the simulator heard, for example "write 117 3500 stored echo".
    std::vector<std::string> wire() const { return lines(TempRoot::readFile(writeLog)); }
    std::vector<settings::JournalRecord> journal() const {
        return settings::readJournal(settings::journalPath(platform::journalFolder(), 22017))
            .records;
    }

    // The valve's settings as the monitoring cycle read them, with changes.
    std::string settingsFile(const std::map<int, std::int32_t>& changes,
                             const std::string& name = "valve.dat") {
        SettingsImage image = f.image();
        for (const auto& [word, value] : changes) {
            image[static_cast<std::size_t>(word)] = value;
        }
        const std::string path = f.root.path() + "/" + name;
        EXPECT_TRUE(settings::writeSettingsFile(path, image, 120));
        return path;
    }

    // paceMs 0 lets each word go out without waiting; the timeout and close tests pass
    // kDownloadPaceMs so that later words are held back.
    void download(int paceMs = 0) { app::runDownloadSetting(*f.window, {paceMs, {}}); }

    std::string writeLog;
    MainWindowFixture f;
    bool ready = false;
    // files is the last member, so it is destroyed first and its handler is removed before the
    // window and simulator go.
    FileAnswers files;
};

TEST(SettingsFileTools, NeedAConnectedController) {
    // The third argument leaves the window unconnected.
    MainWindowFixture f(28, {}, false);
    for (const int command : {app::cmd::kUploadSettings, app::cmd::kDownloadSetting}) {
        f.boxes.boxes.clear();
        f.window->command(command);
        // Each command shows exactly one notice, owned by the main window, and opens no dialog.
        ASSERT_EQ(f.boxes.boxes.size(), 1u);
        EXPECT_EQ(f.boxes.boxes[0].text, "Flowdeck is not connected to KFR22.");
        EXPECT_EQ(f.boxes.boxes[0].caption, "Notice");
        EXPECT_EQ(f.boxes.boxes[0].owner, f.window.get());
    }
}

// Right after Connect the image may still be the previous valve's: a tool
// started then waits for the settings phase to end, and opens on the valve's
// own settings.
TEST(SettingsFileTools, WaitForTheValvesSettingsAfterConnect) {
    MainWindowFixture f;
    ASSERT_TRUE(f.runUntil([&] { return f.settledNow(); }));
    for (const int command : {app::cmd::kUploadSettings, app::cmd::kDownloadSetting}) {
        // Connect starts a new settings read, so the command is issued while the image may still
        // be the previous one.
        f.window->command(app::cmd::kConnect);
        ASSERT_TRUE(f.window->link().readingSettings());
        bool settledWhenOpened = false;
        DialogAnswerer answerer({[&](QDialog& dialog) {
            // Records whether the settings phase had ended by the time the dialog opened.
            settledWhenOpened = f.settledNow();
            dialog.reject();
        }});
        f.boxes.boxes.clear();
        f.window->command(command);
        EXPECT_EQ(answerer.answered(), 1u) << command;
        EXPECT_TRUE(settledWhenOpened) << command;
        // Waiting replaces the notice: no box is shown.
        EXPECT_TRUE(f.boxes.boxes.empty()) << command;
    }
}

TEST(ExportData, WritesTheWholeBlockAndSaysWhyWhenItCannot) {
    Bench bench;
    ASSERT_TRUE(bench.ready);
    const std::string folder = platform::settingsFilesFolder();
    ASSERT_TRUE(platform::makeFolders(folder));
    TempRoot::writeFile(folder + "/other.dat", "keep me");
    const std::string missingFolder = bench.f.root.path() + "/no/such.folder/valve";
    DialogAnswerer answerer({[&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Export Data");
        EXPECT_TRUE(bench.f.window->link().polling()) << "monitoring goes on while it is open";
        // Export before a file is chosen shows a prompt owned by the dialog, not by the window.
        button(dialog, "button3").click();
        ASSERT_EQ(bench.f.boxes.boxes.size(), 1u);
        EXPECT_EQ(bench.f.boxes.boxes[0].text, "Please select existing file or create a new one.");
        EXPECT_EQ(bench.f.boxes.boxes[0].owner, &dialog);

        // A name without an extension gets ".dat" added.
        bench.files.next = folder + "/valve";
        button(dialog, "button1").click();
        EXPECT_EQ(textOf(dialog, "edit118").toStdString(), folder + "/valve.dat");
        button(dialog, "button3").click();
        EXPECT_EQ(textOf(dialog, "status136"), "Valve settings have been successfully exported.");

        // An existing file is replaced only when the technician says so.
        bench.f.boxes.answerWith(BoxAnswer::No);
        bench.files.next = folder + "/other.dat";
        button(dialog, "button1").click();
        EXPECT_EQ(bench.f.boxes.boxes.back().text,
                  folder + "/other.dat already exists.\nDo you want to replace it?");
        EXPECT_EQ(textOf(dialog, "edit118").toStdString(), folder + "/valve.dat");

        // Choosing a new path clears the old status. Exporting into a missing folder reports the
        // error text.
        bench.files.next = missingFolder;
        button(dialog, "button1").click();
        EXPECT_EQ(textOf(dialog, "status136"), "");
        button(dialog, "button3").click();
        EXPECT_EQ(textOf(dialog, "status136").toStdString(),
                  "Valve settings could not be exported to " + missingFolder +
                      ".dat: No such file or directory.");
        button(dialog, "button2").click();
    }});
    bench.f.window->command(app::cmd::kUploadSettings);
    EXPECT_EQ(answerer.answered(), 1u);
    // One chooser request per Select File click, all starting in the settings-files folder.
    ASSERT_EQ(bench.files.asked.size(), 3u);
    EXPECT_EQ(bench.files.asked[0].title, "Select Data File");
    EXPECT_EQ(bench.files.asked[0].folder, folder);
    EXPECT_EQ(bench.files.asked[0].choice, dialogs::FileChoice::Save);

    std::string expected;
    // The exported format is the 120 words in decimal, each followed by one space, with no
    // newline.
    for (int k = 0; k < 120; ++k) {
        expected += std::to_string(bench.f.image()[static_cast<std::size_t>(k)]) + " ";
    }
    EXPECT_EQ(TempRoot::readFile(folder + "/valve.dat"), expected);
    EXPECT_EQ(TempRoot::readFile(folder + "/other.dat"), "keep me");
    EXPECT_TRUE(bench.wire().empty()) << "exporting writes nothing to the valve";
    EXPECT_TRUE(bench.f.runUntil([&] { return bench.f.window->link().polling(); }))
        << "monitoring went on";
}

TEST(DownloadSettings, ABadFileIsRefusedWithItsReasonAndNothingIsSent) {
    Bench bench;
    ASSERT_TRUE(bench.ready);
    // Each case first loads this good file so Download is enabled; loading the bad file must then
    // disable it again.
    const std::string good = bench.settingsFile({{17, 3500}});
    const std::string root = bench.f.root.path();
    TempRoot::writeFile(root + "/text.dat", "1 2 three");
    TempRoot::writeFile(root + "/short.dat", "1 2 3");
    std::string outOfRange;
    for (int k = 0; k < 120; ++k) {
        // Word 17 is register 117 (Maximum Flow); 70000 is above its 16-bit range.
        outOfRange += k == 17 ? "70000 " : "1 ";
    }
    TempRoot::writeFile(root + "/range.dat", outOfRange);
    const std::pair<std::string, std::string> cases[] = {
        {root + "/missing.dat", "could not be opened"},
        {root + "/text.dat", "not a whole number (\"three\" after 2 numbers)"},
        {root + "/short.dat", "holds 3 numbers; this valve has 120 settings words"},
        {root + "/range.dat", "Maximum Flow (register 117) is 70000, outside its range 0 to 65535"},
    };
    DialogAnswerer answerer({[&](QDialog& dialog) {
        EXPECT_FALSE(button(dialog, "button3").isEnabled()) << "no file loaded yet";
        EXPECT_FALSE(dialog.findChild<QProgressBar*>("progress111")->isVisible());
        for (const auto& [path, reason] : cases) {
            SCOPED_TRACE(path);
            bench.files.next = good;
            button(dialog, "button1").click();
            EXPECT_TRUE(button(dialog, "button3").isEnabled());
            bench.files.next = path;
            button(dialog, "button1").click();
            EXPECT_NE(textOf(dialog, "status135").toStdString().find(reason), std::string::npos)
                << textOf(dialog, "status135").toStdString();
            EXPECT_FALSE(button(dialog, "button3").isEnabled());
        }
        button(dialog, "button2").click();
    }});
    bench.download();
    EXPECT_EQ(answerer.answered(), 1u);
    // The predicate never holds, so this just lets events run for 200 ms, giving any stray write
    // time to reach the log.
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(bench.wire().empty());
}

TEST(DownloadSettings, AWholeDownloadIsStoredReadBackAndJournalled) {
    Bench bench;
    ASSERT_TRUE(bench.ready);
    const SettingsImage before = bench.f.image();
    // Words 1, 17 and 27 are registers 101, 117 and 127.
    bench.files.next = bench.settingsFile({{1, 411}, {17, 3500}, {27, -100}});
    // The handlers answer, in order, the download dialog, the change list, and the download dialog
    // opened again for the run.
    DialogAnswerer answerer({
        [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Download Valve Settings");
            button(dialog, "button1").click();
            EXPECT_EQ(textOf(dialog, "edit118").toStdString(), bench.files.next);
            button(dialog, "button3").click();
        },
        [&](QDialog& changes) {
            auto* list = changes.findChild<QTreeWidget*>("changeList");
            ASSERT_EQ(list->topLevelItemCount(), 3);
            // Row 2 is the third change, word 27, and -100 is shown signed.
            const QTreeWidgetItem* row = list->topLevelItem(2);
            EXPECT_EQ(row->text(0), "Acceleration Schedule Slope 1 Offset");
            EXPECT_EQ(row->text(1), "127");
            EXPECT_EQ(row->text(2).toInt(), settings::shownValue(27, before[27]));
            EXPECT_EQ(row->text(3), "-100");
            button(changes, "buttonConfirm").click();
        },
        [&](QDialog& dialog) {
            ASSERT_TRUE(
                pumpUntil([&] { return textOf(dialog, "status135").contains("completed"); }, 8000))
                << textOf(dialog, "status135").toStdString();
            EXPECT_EQ(textOf(dialog, "status135"),
                      "Download is succefully completed.\n3 settings written and stored, read "
                      "back as sent.");
            auto* progress = dialog.findChild<QProgressBar*>("progress111");
            EXPECT_EQ(progress->maximum(), 3);
            EXPECT_EQ(progress->value(), 3);
            button(dialog, "button2").click();
        },
    });
    bench.download();
    EXPECT_EQ(answerer.answered(), 3u);

    // The three words go out in register order, -100 as 65436. A write to register 176 follows as
    // the store command.
    EXPECT_EQ(bench.wire(), (std::vector<std::string>{
                                "write 101 411 stored echo", "write 117 3500 stored echo",
                                "write 127 65436 stored echo", "write 176 4660 stored echo"}));
    const auto journal = bench.journal();
    // Four journal records: one per word and one for the store command, which is marked with
    // store.
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal[1].tool, "Download Valve Settings");
    EXPECT_EQ(journal[1].reg, 117);
    EXPECT_EQ(journal[1].before, before[17]);
    EXPECT_EQ(journal[1].value, 3500);
    EXPECT_EQ(journal[1].outcome, settings::WriteOutcome::Confirmed);
    EXPECT_EQ(journal[3].reg, 176);
    EXPECT_TRUE(journal[3].store);
    EXPECT_EQ(journal[3].outcome, settings::WriteOutcome::Confirmed);

    // The backup holds the valve as it was, named by its serial number and
    // the (test) clock's time.
    std::string backup;
    // The backup holds the image from before the download, in the same format as an export.
    for (int k = 0; k < 120; ++k) {
        backup += std::to_string(before[static_cast<std::size_t>(k)]) + " ";
    }
    EXPECT_EQ(TempRoot::readFile(platform::backupsFolder() + "/SN22017_2009-07-30_140500.dat"),
              backup);
    // The valve history's record of it: the file, the backup, the outcome.
    const auto events = history::readEventsText(
        TempRoot::readFile(history::eventsPath(history::eventsFolder(), 22017)));
    std::optional<history::DownloadRecord> download;
    // Keeps the last download record in the history.
    for (const auto& event : events.events) {
        if (const auto record = history::downloadOf(event)) {
            download = record;
        }
    }
    ASSERT_TRUE(download);
    EXPECT_EQ(download->tool, "Download Valve Settings");
    EXPECT_EQ(download->file, bench.files.next);
    EXPECT_EQ(download->backup, "SN22017_2009-07-30_140500.dat");
    EXPECT_EQ(download->outcome, "completed");

    EXPECT_EQ(bench.f.image()[17], 3500);
    SettingsImage working{};
    ASSERT_EQ(settings::readSettingsFile(platform::settingsWorkingCopyPath(), working, 120), 120);
    EXPECT_EQ(working[17], 3500);
    // The working copy holds word 27 as the unsigned 16-bit 65436, not -100.
    EXPECT_EQ(working[27], 65436);
}

TEST(DownloadSettings, ARefusedWordStopsTheRunUnstoredAndRestorePutsTheValveBack) {
    Bench bench({"--refuse-write", "117"});
    ASSERT_TRUE(bench.ready);
    // Words 1, 2, 17 and 18: registers 101 and 102 are written, 117 is refused, and 118 is never
    // sent.
    bench.files.next = bench.settingsFile({{1, 411}, {2, 1001}, {17, 3500}, {18, 101}});
    const std::string working = TempRoot::readFile(platform::settingsWorkingCopyPath());
    DialogAnswerer answerer({
        [&](QDialog& dialog) {
            button(dialog, "button1").click();
            button(dialog, "button3").click();
        },
        [&](QDialog& changes) { button(changes, "buttonConfirm").click(); },
        [&](QDialog& dialog) {
            QPushButton& restore = button(dialog, "buttonRestore");
            ASSERT_TRUE(pumpUntil([&] { return restore.isVisible(); }, 8000));
            const std::string status = textOf(dialog, "status135").toStdString();
            // rfind(..., 0) == 0 checks that the status starts with this text.
            EXPECT_EQ(
                status.rfind("2 of 4 written, not stored. Maximum Flow (register 117) failed: "
                             "refused by the controller (exception 03, illegal data "
                             "value).",
                             0),
                0u)
                << status;
            EXPECT_NE(status.find("Choose Restore to write back the 2 changed."),
                      std::string::npos);
            // A stopped run leaves the CalibData.dat working copy untouched.
            EXPECT_EQ(TempRoot::readFile(platform::settingsWorkingCopyPath()), working)
                << "CalibData.dat not rewritten";
            restore.click();
            ASSERT_TRUE(pumpUntil(
                [&] { return textOf(dialog, "status135").startsWith("Restored 2 settings"); },
                8000))
                << textOf(dialog, "status135").toStdString();
            EXPECT_FALSE(restore.isVisible());
            button(dialog, "button2").click();
        },
    });
    bench.download();
    EXPECT_EQ(answerer.answered(), 3u);
    // Restore writes the valve's previous values to 101 and 102 and sends no store command after
    // them.
    EXPECT_EQ(bench.wire(),
              (std::vector<std::string>{
                  "write 101 411 stored echo", "write 102 1001 stored echo",
                  "write 117 3500 refused:3 exception:3",
                  "write 101 " + std::to_string(bench.f.image()[1]) + " stored echo",
                  "write 102 " + std::to_string(bench.f.image()[2]) + " stored echo"}))
        << "the valve's own values back, and no store command";
}

TEST(DownloadSettings, ASilentControllerTimesOutWithoutAStore) {
    Bench bench;
    ASSERT_TRUE(bench.ready);
    bench.files.next = bench.settingsFile({{1, 411}, {2, 1001}, {17, 3500}});
    DialogAnswerer answerer({
        [&](QDialog& dialog) {
            button(dialog, "button1").click();
            button(dialog, "button3").click();
        },
        [&](QDialog& changes) { button(changes, "buttonConfirm").click(); },
        [&](QDialog& dialog) {
            // The first word goes out at once; the next waits for the pace,
            // which only the test clock can let pass.
            ASSERT_TRUE(pumpUntil(
                [&] { return dialog.findChild<QProgressBar*>("progress111")->value() == 1; }));
            // SIGSTOP freezes the simulator, so the second word gets no reply.
            ASSERT_EQ(::kill(bench.f.sim->pid(), SIGSTOP), 0);
            const bool timedOut = pumpUntil(
                [&] {
                    // Each pass moves the test clock 1100 ms, so the pace and the reply timeout
                    // pass without real waiting.
                    bench.f.clock.ms += 1100;
                    return textOf(dialog, "status135").startsWith("Communication Time-Out");
                },
                15000);
            ::kill(bench.f.sim->pid(), SIGCONT);
            ASSERT_TRUE(timedOut) << textOf(dialog, "status135").toStdString();
            // Only the first 110 characters are compared.
            EXPECT_EQ(textOf(dialog, "status135").toStdString().substr(0, 110),
                      std::string("Communication Time-Out. Please try again.\n1 of 3 written, not "
                                  "stored. Flow Demand Gain (register 102) failed: no reply")
                          .substr(0, 110));
            EXPECT_TRUE(button(dialog, "buttonRestore").isVisible());
            button(dialog, "button2").click();
        },
    });
    bench.download(app::kDownloadPaceMs);
    EXPECT_EQ(answerer.answered(), 3u);
    pumpUntil([] { return false; }, 300);
    for (const std::string& line : bench.wire()) {
        EXPECT_EQ(line.find("write 176"), std::string::npos) << "no store command";
    }
}

TEST(DownloadSettings, TheIdentityWordsAreTheValvesUnlessChosen) {
    Bench bench;
    ASSERT_TRUE(bench.ready);
    bench.files.next = bench.settingsFile(
        {{17, 3500}, {settings::word::kSerialNumber, 12345}, {settings::word::kModbusAddress, 7}});
    // Runs one full download with the take-serial box set as given, expecting the given number of
    // rows in the change list.
    const auto downloadWith = [&](bool takeSerial, int rows) {
        DialogAnswerer answerer({
            [&](QDialog& dialog) {
                button(dialog, "button1").click();
                dialog.findChild<QCheckBox*>("checkTakeSerial")->setChecked(takeSerial);
                button(dialog, "button3").click();
            },
            [&](QDialog& changes) {
                auto* list = changes.findChild<QTreeWidget*>("changeList");
                // The Modbus Address word differs in the file but never appears as a change.
                EXPECT_EQ(list->topLevelItemCount(), rows);
                for (int i = 0; i < list->topLevelItemCount(); ++i) {
                    EXPECT_NE(list->topLevelItem(i)->text(0), "Modbus Address");
                }
                EXPECT_TRUE(changes.findChild<QLabel*>("keptWords")
                                ->text()
                                .contains("a download never changes the valve's address"));
                button(changes, "buttonConfirm").click();
            },
            [&](QDialog& dialog) {
                EXPECT_TRUE(pumpUntil(
                    [&] { return textOf(dialog, "status135").contains("completed"); }, 8000))
                    << textOf(dialog, "status135").toStdString();
                button(dialog, "button2").click();
            },
        });
        bench.download();
        EXPECT_EQ(answerer.answered(), 3u);
        // Monitoring went on throughout.
        EXPECT_TRUE(bench.f.runUntil([&] { return bench.f.window->link().settingsReady(); }));
    };
    // Without take-serial only register 117 differs. After that run 117 matches the file, so with
    // take-serial only the serial number word differs.
    downloadWith(false, 1);
    downloadWith(true, 1);  // max_flow holds the file's value now; the serial number changes
    // Each run ends with its own store command; the serial number word is register 119.
    EXPECT_EQ(bench.wire(), (std::vector<std::string>{
                                "write 117 3500 stored echo", "write 176 4660 stored echo",
                                "write 119 12345 stored echo", "write 176 4660 stored echo"}));
}

TEST(DownloadSettings, ClosingDuringARunStopsItAndPutsTheValveBack) {
    Bench bench;
    ASSERT_TRUE(bench.ready);
    const std::int32_t before = bench.f.image()[1];
    // Two words with the pace on, so the second is still held back when the dialog is closed.
    bench.files.next = bench.settingsFile({{1, 411}, {2, 1001}});
    DialogAnswerer answerer({
        [&](QDialog& dialog) {
            button(dialog, "button1").click();
            button(dialog, "button3").click();
        },
        [&](QDialog& changes) { button(changes, "buttonConfirm").click(); },
        [&](QDialog& dialog) {
            ASSERT_TRUE(pumpUntil(
                [&] { return dialog.findChild<QProgressBar*>("progress111")->value() == 1; }));
            // Select File is disabled while a run is under way.
            EXPECT_FALSE(button(dialog, "button1").isEnabled()) << "Select File locked";
            bench.f.boxes.answerWith(BoxAnswer::No);
            // Answering No to the stop question keeps the dialog open and the run going; answering
            // Yes on Close stops the run and closes the dialog.
            dialog.reject();  // Esc, or the close box
            EXPECT_TRUE(dialog.isVisible());
            bench.f.boxes.answerWith(BoxAnswer::Yes);
            button(dialog, "button2").click();
        },
    });
    bench.download(app::kDownloadPaceMs);
    EXPECT_EQ(answerer.answered(), 3u);
    const auto& boxes = bench.f.boxes.boxes;
    // The same question is shown twice, then a final box reports the stop and the restore.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, boxes[1].text);
    EXPECT_NE(boxes[0].text.find("A download is under way. Stop it and close?"), std::string::npos);
    EXPECT_NE(boxes[2].text.find("The download was stopped as the window closed"),
              std::string::npos)
        << boxes[2].text;
    EXPECT_NE(boxes[2].text.find("Restored 1 setting"), std::string::npos) << boxes[2].text;
    // The word written is put back; nothing is stored.
    EXPECT_EQ(bench.wire(),
              (std::vector<std::string>{"write 101 411 stored echo",
                                        "write 101 " + std::to_string(before) + " stored echo"}));
    // Only register 101 was written, and it is written back to its earlier value, so the image
    // matches it again.
    EXPECT_EQ(bench.f.image()[1], before);
}

}  // namespace
