// The Valve Settings command against the simulator: its gates, the register
// list and what each Change and Save puts on the wire.
#include "app/tools/valve_settings_tool.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "app/command_ids.h"
#include "tests/app/tool_driving.h"

namespace {

using testsupport::child;
using testsupport::DialogAnswerer;
using testsupport::MainWindowFixture;
using testsupport::pressKey;
using testsupport::pumpUntil;
using testsupport::settled;
using testsupport::typeInto;

void givePassword(QDialog& prompt) {
    child<QLineEdit>(prompt, "edit118")->setText("6477");
    prompt.accept();
}

// Runs the command with the right password and `drive` as the technician.
void withList(MainWindowFixture& f, const std::function<void(QDialog&)>& drive) {
    DialogAnswerer answerer({givePassword, [&](QDialog& dialog) {
                                 drive(dialog);
                                 if (dialog.isVisible()) {
                                     child<QPushButton>(dialog, "button126")->click();
                                 }
                             }});
    f.window->command(app::cmd::kValveSettings);
    EXPECT_EQ(answerer.answered(), 2u);
}

QTreeWidget* list(QDialog& dialog) {
    return child<QTreeWidget>(dialog, "list125");
}

// Selects the row and types `text` for it, then presses Enter (Change).
void change(QDialog& dialog, int row, const std::string& text) {
    list(dialog)->setCurrentItem(list(dialog)->topLevelItem(row));
    auto* edit = child<QLineEdit>(dialog, "edit118");
    typeInto(dialog, edit, text);
    pressKey(edit, Qt::Key_Return);
}

std::size_t boxesSaying(MainWindowFixture& f, const std::string& start) {
    std::size_t n = 0;
    for (const auto& box : f.boxes.boxes) {
        n += box.text.rfind(start, 0) == 0 ? 1 : 0;
    }
    return n;
}

TEST(ValveSettings, GatesComeFirst) {
    {
        MainWindowFixture f(28, {}, false);
        f.boxes.boxes.clear();  // what start-up said about the missing port
        f.window->command(app::cmd::kValveSettings);
        ASSERT_EQ(f.boxes.boxes.size(), 1u);
        EXPECT_EQ(f.boxes.boxes[0].text, "Flowdeck is not connected to KFR22.");
        EXPECT_EQ(f.boxes.boxes[0].caption, "Notice");
    }
    {
        MainWindowFixture f(17);
        ASSERT_TRUE(settled(f));
        f.window->command(app::cmd::kValveSettings);
        ASSERT_EQ(f.boxes.boxes.size(), 1u);
        EXPECT_EQ(f.boxes.boxes[0].text, "Please use HyperTerminal to calibrate the valve");
        EXPECT_EQ(f.boxes.boxes[0].caption, "Information");
        EXPECT_TRUE(f.window->link().polling()) << "nothing was stopped";
    }
    {
        MainWindowFixture f;
        ASSERT_TRUE(settled(f));
        DialogAnswerer answerer({[](QDialog& prompt) { prompt.reject(); }});
        f.window->command(app::cmd::kValveSettings);
        EXPECT_EQ(answerer.answered(), 1u) << "only the password prompt opened";
        EXPECT_TRUE(f.window->link().polling());
    }
}

TEST(ValveSettings, TheListShowsWholeValuesAndChangeWritesAfterTheEcho) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    withList(f, [&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "KFR Calibration");
        ASSERT_EQ(list(dialog)->topLevelItemCount(), 120);
        EXPECT_EQ(list(dialog)->topLevelItem(31)->text(0), "offset3");
        EXPECT_EQ(list(dialog)->topLevelItem(31)->text(1), "-150");
        auto* changeButton = child<QPushButton>(dialog, "button107");
        EXPECT_FALSE(changeButton->isEnabled()) << "no row selected";

        change(dialog, 17, "12345");
        ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "Value is updated") == 1; }));
        EXPECT_EQ(list(dialog)->topLevelItem(17)->text(1), "12345");
        EXPECT_EQ(f.image()[17], 12345);

        // Selecting the row again and Change without typing: nothing.
        list(dialog)->setCurrentItem(list(dialog)->topLevelItem(16));
        list(dialog)->setCurrentItem(list(dialog)->topLevelItem(17));
        changeButton->click();
        // A text the word does not take: nothing sent, the status says why.
        change(dialog, 27, "40000");
        EXPECT_NE(child<QLabel>(dialog, "status")->text().indexOf("40000 is out of range"), -1);
        change(dialog, 27, "-7");
        ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "Value is updated") == 2; }));
        EXPECT_EQ(list(dialog)->topLevelItem(27)->text(1), "-7");

        child<QPushButton>(dialog, "button128")->click();
        ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "New settings are saved.") == 1; }));
    });
    EXPECT_EQ(f.sim->writeLog(), (std::vector<std::string>{"write 117 12345 stored echo",
                                                           "write 127 65529 stored echo",
                                                           "write 176 4660 stored echo"}));
}

TEST(ValveSettings, AnUnconfirmedChangeIsReportedAndTheRowShowsWhatTheValveHolds) {
    struct Case {
        std::vector<std::string> faults;
        const char* says;
        const char* holds;  // what the row shows afterwards
    };
    const Case cases[] = {
        {{"--refuse-write", "117"},
         "Unable to write new value.\nMaximum Flow (register 117) was not confirmed: refused by "
         "the "
         "controller (exception 03, illegal data value).",
         "4000"},
        // The controller carried the write out but its echo was lost: the
        // register is read again and the row shows the valve's value.
        {{"--drop-write-echo", "1"},
         "Unable to write new value.\nCommunication Time-Out. Please try again.\nMaximum Flow "
         "(register 117) was not confirmed: no reply within 5000 ms; the valve now holds 4100.",
         "4100"},
    };
    for (const Case& c : cases) {
        MainWindowFixture f(28, c.faults);
        ASSERT_TRUE(settled(f));
        withList(f, [&](QDialog& dialog) {
            change(dialog, 17, "4100");
            ASSERT_TRUE(pumpUntil([&] { return f.sim->writeLog().size() == 1; }));
            f.clock.ms += 5001;
            ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "Unable") == 1; }));
            EXPECT_EQ(f.boxes.boxes.back().text, c.says);
            EXPECT_EQ(list(dialog)->topLevelItem(17)->text(1).toStdString(), c.holds);
            EXPECT_EQ(child<QLineEdit>(dialog, "edit118")->text().toStdString(), c.holds);
            EXPECT_EQ(std::to_string(f.image()[17]), c.holds);
        });
        EXPECT_EQ(boxesSaying(f, "Value is updated"), 0u);
    }
}

TEST(ValveSettings, TheAddressMovesOnlyAfterItsEcho) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    withList(f, [&](QDialog& dialog) {
        change(dialog, 20, "256");
        EXPECT_NE(child<QLabel>(dialog, "status")->text().indexOf("enter 1 to 255"), -1);
        // 0 is the broadcast address: refused before anything is sent.
        change(dialog, 20, "0");
        EXPECT_NE(child<QLabel>(dialog, "status")->text().indexOf("enter 1 to 255"), -1);
        EXPECT_EQ(f.state().deviceAddress, 1);

        change(dialog, 20, "7");
        ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "Value is updated") == 1; }));
        EXPECT_EQ(f.state().deviceAddress, 7);
        // The next request goes to the new address and is answered there.
        child<QPushButton>(dialog, "button128")->click();
        ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "New settings are saved.") == 1; }));
    });
    EXPECT_EQ(f.sim->writeLog(),
              (std::vector<std::string>{"write 120 7 stored echo", "write 176 4660 stored echo"}));
    // Monitoring carries on at the new address.
    ASSERT_TRUE(settled(f));
}

// Save with a value typed for the selected row but never sent by Change:
// the value is written first, confirmed, then stored; the list shows it.
TEST(ValveSettings, SaveWritesAPendingEditFirstThenStores) {
    MainWindowFixture f;
    ASSERT_TRUE(settled(f));
    withList(f, [&](QDialog& dialog) {
        list(dialog)->setCurrentItem(list(dialog)->topLevelItem(17));
        typeInto(dialog, child<QLineEdit>(dialog, "edit118"), "4300");
        child<QPushButton>(dialog, "button128")->click();
        ASSERT_TRUE(pumpUntil([&] { return boxesSaying(f, "New settings are saved.") == 1; }));
        EXPECT_EQ(list(dialog)->topLevelItem(17)->text(1), "4300");
    });
    EXPECT_EQ(f.sim->writeLog(), (std::vector<std::string>{"write 117 4300 stored echo",
                                                           "write 176 4660 stored echo"}));
    EXPECT_EQ(f.image()[17], 4300);
}

}  // namespace
