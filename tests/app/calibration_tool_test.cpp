// The Calibration Data command against the simulator: what reaches the wire
// for each thing the technician does in the dialog, and what the status line
// says.
#include "app/tools/calibration_tool.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <sstream>

#include "app/command_ids.h"
#include "dialogs/calibration_data_dialog.h"
#include "platform/folders.h"
#include "settings/journal_reader.h"
#include "tests/app/tool_driving.h"

namespace {

using testsupport::child;
using testsupport::DialogAnswerer;
using testsupport::MainWindowFixture;
using testsupport::pressKey;
using testsupport::pumpUntil;
using testsupport::settled;
using testsupport::TempRoot;
using testsupport::typeInto;

// Text of the dialog's status label, found by its object name.
std::string statusOf(QDialog& dialog) {
    return child<QLabel>(dialog, "static181")->text().toStdString();
}

// Edit fields are named "edit" followed by their control id, so 118 gives "edit118".
QLineEdit* field(QDialog& dialog, int controlId) {
    return child<QLineEdit>(dialog, ("edit" + std::to_string(controlId)).c_str());
}

void click(QDialog& dialog, const char* button) {
    child<QPushButton>(dialog, button)->click();
}

// Runs the Calibration Data dialog with `drive` as the technician.
void withDialog(MainWindowFixture& f, const std::function<void(QDialog&)>& drive,
                app::CalibrationToolOptions options = {nullptr, 0}) {
    // Set once the handler has run, so a dialog that never opened fails the test.
    bool driven = false;
    DialogAnswerer answerer({[&](QDialog& dialog) {
        drive(dialog);
        driven = true;
        // button2 closes the dialog when `drive` left it open, so that runCalibrationData can
        // return.
        if (dialog.isVisible()) {
            click(dialog, "button2");
        }
    }});
    // The default options give no print callback.
    app::runCalibrationData(*f.window, options);
    EXPECT_TRUE(driven);
}

TEST(CalibrationData, AFieldLeftWithANewValueIsWrittenOnceAndConfirmed) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    DialogAnswerer answerer({[&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Calibration Data");
        // Control 118 holds word 17, which goes out as register 117: each register is the word
        // plus 100, as the expected write log shows.
        EXPECT_EQ(field(dialog, 118)->text(), "4000") << "max_flow";
        EXPECT_EQ(field(dialog, 149)->text(), "-150") << "offset3 is signed";
        EXPECT_EQ(statusOf(dialog), "Accel schedule is ON.");

        typeInto(dialog, field(dialog, 118), "4100");
        pressKey(field(dialog, 118), Qt::Key_Tab);
        // The status changes only once the echo has confirmed the write.
        ASSERT_TRUE(pumpUntil([&] { return statusOf(dialog) == "Current setting is updated."; }));
        EXPECT_EQ(f.image()[17], 4100) << "the main window has the confirmed word";

        // Back into the field and out again unchanged: nothing.
        typeInto(dialog, field(dialog, 118), "4100");
        // Leaving the field with the value unchanged must write nothing; the final log holds no
        // third write of 4100.
        pressKey(field(dialog, 118), Qt::Key_Tab);
        // A second edit of the same field, committed with Enter.
        typeInto(dialog, field(dialog, 118), "4200");
        pressKey(field(dialog, 118), Qt::Key_Return);
        // Enter commits 4200, the second write the simulator hears.
        ASSERT_TRUE(pumpUntil([&] { return f.sim->writeLog().size() == 2; }));
        pumpUntil([&] { return f.image()[17] == 4200; });
        // Leaving the field after Enter writes nothing more.
        pressKey(field(dialog, 118), Qt::Key_Tab);
        // A signed field.
        typeInto(dialog, field(dialog, 145), "-5");
        pressKey(field(dialog, 145), Qt::Key_Tab);
        // -5 goes out as its 16-bit form 65531, to register 127.
        ASSERT_TRUE(pumpUntil([&] { return f.sim->writeLog().size() == 3; }));
        pressKey(&dialog, Qt::Key_Escape);
    }});
    f.window->command(app::cmd::kCalibrationData);
    EXPECT_EQ(answerer.answered(), 1u);
    // Pumps events for the whole 200 ms so that anything still queued reaches the simulator before
    // the log is checked.
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(f.sim->writeLog(),
              (std::vector<std::string>{"write 117 4100 stored echo", "write 117 4200 stored echo",
                                        "write 127 65531 stored echo"}));
    // The working copy keeps the confirmed values, and so does the link's
    // image; monitoring never stopped.
    std::istringstream calib(TempRoot::readFile(platform::settingsWorkingCopyPath()));
    // The working copy is whitespace-separated decimal words in word order.
    std::vector<int> words;
    for (int w; calib >> w;) {
        words.push_back(w);
    }
    ASSERT_GE(words.size(), 28u);
    EXPECT_EQ(words[17], 4200);
    // The signed field is kept as the unsigned word the controller returns.
    EXPECT_EQ(words[27], 65531) << "as the controller reports it";
    EXPECT_TRUE(f.window->link().polling());
    EXPECT_EQ(f.image()[27], 65531) << "as the valve reports it";
    // Each write is in the journal under the tool's name.
    int writes = 0;
    for (const auto& record :
         settings::readJournal(settings::journalPath(platform::journalFolder(), 22017)).records) {
        writes += record.tool == "Calibration Data" ? 1 : 0;
    }
    // One journal record for each of the three writes, with none for the field left unchanged.
    EXPECT_EQ(writes, 3);
}

TEST(CalibrationData, RefusedTextsSendNothingAndSayWhy) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    struct Case {
        int controlId;
        const char* text;
        const char* says;
    };
    // Unsigned fields take 0 to 65535 and signed ones -32768 to 32767; a whole number is required
    // in either.
    const Case cases[] = {
        {118, "", "Enter a number from 0 to 65535."},
        {118, "abc", "is not a whole number."},
        {118, "4000x", "is not a whole number."},
        {118, "70000", "70000 is out of range: enter 0 to 65535."},
        {118, "-1", "takes no minus sign"},
        {118, "12.5", "is not a whole number."},
        {145, "40000", "40000 is out of range: enter -32768 to 32767."},
        {150, "-40000", "out of range"},
    };
    withDialog(f, [&](QDialog& dialog) {
        for (const Case& c : cases) {
            typeInto(dialog, field(dialog, c.controlId), c.text);
            pressKey(field(dialog, c.controlId), Qt::Key_Tab);
            const std::string status = statusOf(dialog);
            EXPECT_NE(status.find(c.says), std::string::npos) << c.text << ": " << status;
            EXPECT_NE(status.find("Nothing was sent."), std::string::npos) << status;
            // Put the field back so the next case starts clean.
            typeInto(dialog, field(dialog, c.controlId),
                     c.controlId == 118   ? "4000"
                     : c.controlId == 145 ? "200"
                                          : "20");
            // The restored texts match what the valve holds, so leaving the field sends nothing;
            // the empty write log at the end depends on this.
            pressKey(field(dialog, c.controlId), Qt::Key_Tab);
        }
        // Update All with a refused text sends nothing either.
        typeInto(dialog, field(dialog, 164), "x");
        // button178 runs Update All; a refused field stops it before any write and names the
        // field's register.
        click(dialog, "button178");
        EXPECT_NE(
            statusOf(dialog).find("Update All was not started. Actuator Offset (register 116):"),
            std::string::npos)
            << statusOf(dialog);
    });
    pumpUntil([] { return false; }, 300);
    EXPECT_TRUE(f.sim->writeLog().empty());
}

TEST(CalibrationData, UpdateAllWritesEveryWordThenStores) {
    MainWindowFixture f(26);  // 81 words: word 76 is the store command, not data
    ASSERT_TRUE(settled(f));
    withDialog(f, [&](QDialog& dialog) {
        // Control 196 has no word in this version's 81-word set, so it is disabled and left empty.
        EXPECT_FALSE(field(dialog, 196)->isEnabled()) << "flow_derivative: not on this valve";
        EXPECT_TRUE(field(dialog, 196)->text().isEmpty());
        typeInto(dialog, field(dialog, 164), "2100");
        click(dialog, "button178");
        // While a run is under way, the fields and Save & Close wait; Stop and Close stay usable.
        EXPECT_FALSE(field(dialog, 118)->isEnabled()) << "fields wait during the run";
        EXPECT_FALSE(child<QPushButton>(dialog, "button4")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "buttonStop")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(dialog, "button2")->isEnabled());
        ASSERT_TRUE(pumpUntil(
            [&] { return statusOf(dialog) == "Settings are successfully updated."; }, 20000))
            << statusOf(dialog);
        EXPECT_TRUE(field(dialog, 118)->isEnabled());
    });
    // The form's fields only, in register order, then the store command:
    // never the serial number, the address or the store register as data.
    const auto wire = f.sim->writeLog();
    // The expected registers are 100 plus each calibration word present in the 81-word set, in
    // sorted order.
    std::vector<int> fields;
    for (const int word : settings::calibrationFieldWords()) {
        if (settings::wordInSet(word, 81)) {
            fields.push_back(100 + word);
        }
    }
    std::sort(fields.begin(), fields.end());
    ASSERT_EQ(wire.size(), fields.size() + 1) << "the fields and the store command";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // rfind at position 0 tests only that the line begins with the register's prefix.
        EXPECT_EQ(wire[i].rfind("write " + std::to_string(fields[i]) + " ", 0), 0u) << wire[i];
    }
    // Registers 119 and 120 hold the serial number and the address, and must never be written as
    // data.
    for (const int identity : {119, 120}) {
        for (const auto& write : wire) {
            EXPECT_EQ(write.rfind("write " + std::to_string(identity) + " ", 0), std::string::npos)
                << write;
        }
    }
    // The store command is the value 4660 written to register 176.
    EXPECT_EQ(wire.back(), "write 176 4660 stored echo");
}

TEST(CalibrationData, ARunStopsAtTheFirstFailureWithoutStoring) {
    struct Case {
        std::vector<std::string> faults;
        std::size_t heard;  // writes the simulator heard
        const char* says;
    };
    // With --refuse-write 105, the sixth write, to register 105, is refused after 100 to 104 went
    // through: "5 of 48". With --drop-write-echo 3, the third write gets no echo: "2 of 48".
    const Case cases[] = {
        {{"--refuse-write", "105"},
         6,
         "5 of 48 written, not stored. PCD Input Offset (register 105) failed: refused by the "
         "controller (exception 03, illegal data value)."},
        {{"--drop-write-echo", "3"},
         3,
         "Communication Time-Out. Please try again.\n2 of 48 written, not stored. Flow Demand Gain "
         "(register 102) failed: no reply within 5000 ms; the valve now holds 1111."},
    };
    for (const Case& c : cases) {
        MainWindowFixture f(25, c.faults);
        ASSERT_TRUE(settled(f));
        // Word 2, register 102, is written from control 132.
        const std::int32_t before = f.image()[2];
        withDialog(f, [&](QDialog& dialog) {
            typeInto(dialog, field(dialog, 132), "1111");  // demand_gain
            click(dialog, "button178");
            ASSERT_TRUE(pumpUntil([&] { return f.sim->writeLog().size() == c.heard; }, 10000));
            // The silent valve: the echo's time limit passes on the injected
            // clock; the register is read again.
            f.clock.ms += 5001;
            ASSERT_TRUE(pumpUntil([&] {
                return statusOf(dialog).find("not stored") != std::string::npos;
            })) << statusOf(dialog);
            EXPECT_EQ(statusOf(dialog), c.says);
            EXPECT_TRUE(field(dialog, 118)->isEnabled());
            // The image takes what the valve confirmed, or was read to hold
            // after a write without an echo.
            EXPECT_EQ(f.image()[2], c.heard >= 3 ? 1111 : before);
        });
        pumpUntil([] { return false; }, 200);
        const auto wire = f.sim->writeLog();
        EXPECT_EQ(wire.size(), c.heard) << "nothing after the failure, no store command";
    }
}

TEST(CalibrationData, CloseDuringARunAsksThenStopsIt) {
    MainWindowFixture f(25, {"--drop-write-echo", "3"});
    ASSERT_TRUE(settled(f));
    withDialog(f, [&](QDialog& dialog) {
        click(dialog, "button178");
        // The third write's echo is dropped, so the run waits on that write while the close is
        // asked for.
        ASSERT_TRUE(pumpUntil([&] { return f.sim->writeLog().size() == 3; }, 10000));
        // No keeps both the run and the dialog.
        f.boxes.answerWith(dialogs::BoxAnswer::No);
        pressKey(&dialog, Qt::Key_Escape);
        ASSERT_EQ(f.boxes.boxes.size(), 1u);
        EXPECT_EQ(f.boxes.boxes[0].text,
                  "Update All is still writing to the valve. Stop it and close?");
        EXPECT_TRUE(dialog.isVisible());
        f.boxes.answerWith(dialogs::BoxAnswer::Yes);
        click(dialog, "button2");
        EXPECT_TRUE(dialog.isVisible()) << "the write under way has its answer first";
        // Only when the pending write passes its 5000 ms limit does the stopped run let the dialog
        // close.
        f.clock.ms += 5001;
        ASSERT_TRUE(pumpUntil([&] { return !dialog.isVisible(); }));
    });
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(f.sim->writeLog().size(), 3u) << "nothing sent after Close";
}

TEST(CalibrationData, TheAccelerationSwitchIsBehindThePasswordAndFollowsTheValve) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    withDialog(f, [&](QDialog& dialog) {
        auto* accel = child<QPushButton>(dialog, "button5");
        EXPECT_EQ(accel->text(), "Disable");
        {
            // A nested answerer handles the password prompt; reject stands for Cancel.
            DialogAnswerer password({[](QDialog& prompt) { prompt.reject(); }});
            accel->click();
        }
        EXPECT_EQ(accel->text(), "Disable") << "Cancel switches nothing";
        {
            // The correct password in the prompt's edit118 field lets the switch go through.
            DialogAnswerer password({[](QDialog& prompt) {
                child<QLineEdit>(prompt, "edit118")->setText("7389");
                prompt.accept();
            }});
            accel->click();
        }
        ASSERT_TRUE(pumpUntil([&] { return statusOf(dialog) == "Accel schedule is OFF."; }));
        EXPECT_EQ(accel->text(), "Enable");
        // Word 35, register 135, becomes 1 once the valve confirms the switch.
        EXPECT_EQ(f.image()[35], 1);
        // The next Update All leaves the switch as it is.
        click(dialog, "button178");
        ASSERT_TRUE(pumpUntil(
            [&] { return statusOf(dialog) == "Settings are successfully updated."; }, 20000));
    });
    const auto wire = f.sim->writeLog();
    ASSERT_GE(wire.size(), 2u);
    EXPECT_EQ(wire[0], "write 135 1 stored echo");
    for (std::size_t i = 1; i < wire.size(); ++i) {
        EXPECT_EQ(wire[i].rfind("write 135 ", 0), std::string::npos)
            << "Update All writes the fields only; the switch stays as the valve holds it";
    }
    // The only box shown is the password's assistance text; the runs show none.
    EXPECT_EQ(f.boxes.boxes.size(), 1u) << "the password's assistance text";

    // The next opening starts from the valve's word.
    withDialog(f, [&](QDialog& dialog) {
        // A fresh dialog reads the switch from the valve's word, not from the last dialog.
        EXPECT_EQ(statusOf(dialog), "Accel schedule is OFF.");
        EXPECT_EQ(child<QPushButton>(dialog, "button5")->text(), "Enable");
    });
}

TEST(CalibrationData, UpdateAllRefusesAnImageOfAnotherValve) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    // The image says another valve's serial number than the valve on the
    // line does.
    f.window->link().image().held(settings::word::kSerialNumber, 4242);
    withDialog(f, [&](QDialog& dialog) {
        click(dialog, "button178");
        // Save & Close is enabled again once the run has ended.
        ASSERT_TRUE(pumpUntil([&] { return child<QPushButton>(dialog, "button4")->isEnabled(); }));
        EXPECT_NE(statusOf(dialog).find("serial number 22017, but these settings are those of "
                                        "valve 4242. Nothing was written."),
                  std::string::npos)
            << statusOf(dialog);
    });
    pumpUntil([] { return false; }, 200);
    EXPECT_TRUE(f.sim->writeLog().empty());
}

// The working copy is written for other programs and never read back: what
// it holds, or a failure to write it, never reaches the valve.
TEST(CalibrationData, TheWorkingCopyFileNeverReachesTheValve) {
    MainWindowFixture f(25);
    ASSERT_TRUE(settled(f));
    settings::SettingsImage stale = f.image();
    stale[17] = 65000;  // max_flow
    stale[19] = 4242;   // another valve's serial number
    std::ostringstream text;
    // The stale file holds 76 words, with another max_flow and another serial number.
    for (int k = 0; k < 76; ++k) {
        text << stale[static_cast<std::size_t>(k)] << ' ';
    }
    TempRoot::writeFile(platform::settingsWorkingCopyPath(), text.str());
    withDialog(f, [&](QDialog& dialog) {
        // The field shows the image's word, not the file's 65000.
        EXPECT_EQ(field(dialog, 118)->text().toStdString(), std::to_string(f.image()[17]));
        click(dialog, "button178");
        ASSERT_TRUE(
            pumpUntil([&] { return child<QPushButton>(dialog, "button4")->isEnabled(); }, 15000))
            << statusOf(dialog);
    });
    for (const std::string& write : f.sim->writeLog()) {
        EXPECT_EQ(write.find("write 117 65000"), std::string::npos) << write;
        EXPECT_EQ(write.find("write 119 4242"), std::string::npos) << write;
    }

    // A working copy that cannot be written is said in the status bar; the
    // valve is not touched.
    const std::size_t writes = f.sim->writeLog().size();
    std::remove(platform::settingsWorkingCopyPath().c_str());
    // A directory at the working copy's path makes the next write of the file fail.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(platform::settingsWorkingCopyPath())));
    // Connect reads the settings again, which writes the working copy.
    f.window->command(app::cmd::kConnect);
    ASSERT_TRUE(settled(f));
    // The failure is reported in status section 2.
    EXPECT_NE(f.window->statusText(2).indexOf("could not be written"), -1)
        << f.window->statusText(2).toStdString();
    EXPECT_EQ(f.sim->writeLog().size(), writes);
}

TEST(CalibrationData, WithoutAConnectionNothingIsWrittenAndPrintIsNotThereYet) {
    // The third argument leaves the line unconnected.
    MainWindowFixture f(28, {}, false);
    withDialog(f, [&](QDialog& dialog) {
        typeInto(dialog, field(dialog, 118), "4100");
        pressKey(field(dialog, 118), Qt::Key_Tab);
        EXPECT_EQ(statusOf(dialog), "Flowdeck is not connected to KFR22. Nothing was sent.");
        click(dialog, "button3");
        EXPECT_EQ(statusOf(dialog), "Printing the Traveler is not available yet.");
        // Without a connection, Save & Close saves nothing and the dialog stays open.
        click(dialog, "button4");
        EXPECT_TRUE(dialog.isVisible()) << "Save & Close saves nothing and stays";
    });
}

TEST(CalibrationData, PrintHandsTheConfirmedImageToTheTraveler) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    std::optional<std::pair<std::int32_t, bool>> printed;
    // The print callback gets the whole 120-word image and whether it differs from what is stored.
    app::CalibrationToolOptions options{
        [&](QWidget*, const settings::SettingsImage& image, int count, bool unsaved) {
            EXPECT_EQ(count, 120);
            printed = {image[17], unsaved};
        },
        0};
    withDialog(
        f,
        [&](QDialog& dialog) {
            typeInto(dialog, field(dialog, 118), "4300");
            pressKey(field(dialog, 118), Qt::Key_Tab);
            ASSERT_TRUE(
                pumpUntil([&] { return statusOf(dialog) == "Current setting is updated."; }));
            typeInto(dialog, field(dialog, 119), "150");  // typed, not written: not printed
            click(dialog, "button3");
            ASSERT_TRUE(printed);
            EXPECT_EQ(printed->first, 4300);
            // 4300 was written but not yet stored, so the image is handed on as unsaved.
            EXPECT_TRUE(printed->second) << "written but not stored";
            // Save & Close commits the typed 150 to register 118, then stores with 4660 to
            // register 176, as the expected log shows.
            click(dialog, "button4");
            ASSERT_TRUE(pumpUntil([&] { return !dialog.isVisible(); }));
        },
        options);
    EXPECT_EQ(f.sim->writeLog(),
              (std::vector<std::string>{"write 117 4300 stored echo", "write 118 150 stored echo",
                                        "write 176 4660 stored echo"}));
}

// A mouse click on a button right after typing into a field: the field is
// left as the button takes the focus, so its write goes first, then the
// button's command runs.
TEST(CalibrationData, AClickRightAfterTypingWritesTheFieldThenRunsTheButton) {
    for (const char* button : {"button4", "button178"}) {
        SCOPED_TRACE(button);
        MainWindowFixture f(25);
        ASSERT_TRUE(settled(f));
        withDialog(f, [&](QDialog& dialog) {
            typeInto(dialog, field(dialog, 118), "4100");
            auto* target = child<QPushButton>(dialog, button);
            // A mouse focus change takes the focus out of the field as a real click would, so the
            // field's write is sent before the button acts.
            target->setFocus(Qt::MouseFocusReason);
            target->click();
            ASSERT_TRUE(pumpUntil(
                [&] {
                    const auto wire = f.sim->writeLog();
                    return !wire.empty() && wire.back() == "write 176 4660 stored echo";
                },
                15000))
                << statusOf(dialog);
            // Update All leaves the dialog open and Save & Close closes it, so only the first
            // needs closing here.
            if (dialog.isVisible()) {
                click(dialog, "button2");
            }
        });
        const auto wire = f.sim->writeLog();
        ASSERT_GE(wire.size(), 2u);
        EXPECT_EQ(wire.front(), "write 117 4100 stored echo") << "the field's write went first";
        EXPECT_EQ(wire.back(), "write 176 4660 stored echo") << "then the button's store";
        EXPECT_EQ(f.image()[17], 4100);
    }
}

// Leaving the form never writes: a value typed and not yet committed is
// dropped whether the form is left by Close (the click moves the focus out
// of the field first), Escape or the window's close button.
TEST(CalibrationData, LeavingTheFormDropsATypedValueAndWritesNothing) {
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> ways = {
        {"Close",
         [](QDialog& dialog) {
             auto* close = child<QPushButton>(dialog, "button2");
             // The focus leaves the field before the click; even so, no write is sent.
             close->setFocus(Qt::MouseFocusReason);
             close->click();
         }},
        {"Escape", [](QDialog& dialog) { pressKey(&dialog, Qt::Key_Escape); }},
        {"window close", [](QDialog& dialog) { dialog.close(); }},
    };
    for (const auto& [way, leave] : ways) {
        SCOPED_TRACE(way);
        MainWindowFixture f;
        ASSERT_TRUE(settled(f));
        withDialog(f, [&](QDialog& dialog) {
            typeInto(dialog, field(dialog, 118), "4100");
            leave(dialog);
            EXPECT_FALSE(dialog.isVisible());
        });
        pumpUntil([] { return false; }, 300);
        EXPECT_TRUE(f.sim->writeLog().empty());
        // Word 17 keeps the valve's 4000, untouched by the typed 4100.
        EXPECT_EQ(f.image()[17], 4000);
    }
}

}  // namespace
