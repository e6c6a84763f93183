/*
 * Checks the field readers behind the communication and flow-scale dialogs, and the dialogs that
 * call them on OK. readCommSettings and readFlowScale each return a variant that holds either the
 * accepted value or a std::string refusal message. On a refusal a dialog shows one message box,
 * collected in BoxRecorder::boxes, and stays open with no result. The communication dialog also
 * lists serial devices found under a directory made by TempRoot, and choosing one replaces the
 * typed port number with that device's path. The scale dialog writes into the SettingsImage it was
 * given and puts the old words back on Cancel.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <vector>

#include "dialogs/comm_settings.h"
#include "dialogs/comm_settings_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/scale_settings_dialog.h"
#include "tests/support/box_recorder.h"
#include "tests/support/temp_root.h"

namespace {

using dialogs::CommSettings;

using testsupport::BoxRecorder;

// Each case gives the two typed fields and either the expected port name and address, or nullptr
// for a refusal. The current settings passed in are "/dev/ttyUSB0" at address 7, so a blank field
// falls back to them. For example, {"4", ""} gives "COM4" with address 7.
TEST(CommSettingsFields, GivePortNameAndAddressOrARefusal) {
    struct Case {
        const char* port;
        const char* device;
        const char* name;  // nullptr: refused
        int address;
    };
    const Case cases[] = {
        {"3", "5", "COM3", 5},
        {"", "", "/dev/ttyUSB0", 7},  // empty fields keep the current values
        {"4", "", "COM4", 7},
        {"0", "", "COM0", 7},  // typed, not read from an empty field
        {" 12 ", "255", "COM12", 255},
        {"99999999", "1", "COM99999999", 1},  // the longest name that fits
        {"123456789", "1", nullptr, 0},       // "COM123456789" does not fit
        {"3", "0", nullptr, 0},               // the broadcast address answers nobody
        {"3", "256", nullptr, 0},
        {"3", "-1", nullptr, 0},
        {"3", "1x", nullptr, 0},
        {"3x", "1", nullptr, 0},
    };
    for (const Case& c : cases) {
        // The third argument holds the current values, which stand for any field left empty.
        const auto read = dialogs::readCommSettings(c.port, c.device, {"/dev/ttyUSB0", 7});
        if (c.name == nullptr) {
            // The port and device text are streamed so that a failing case names itself.
            EXPECT_TRUE(std::holds_alternative<std::string>(read)) << c.port << "/" << c.device;
            continue;
        }
        // ASSERT rather than EXPECT, so that std::get below never runs on the string alternative,
        // which would throw std::bad_variant_access.
        ASSERT_TRUE(std::holds_alternative<CommSettings>(read)) << c.port << "/" << c.device;
        EXPECT_EQ(std::get<CommSettings>(read).portName, c.name);
        EXPECT_EQ(std::get<CommSettings>(read).deviceAddress, c.address);
    }
}

// Each flow field must be a plain decimal number from 0 to 65535, the range of a 16-bit register
// word. Equal bounds such as 100/100 pass here, because the check that the maximum is higher is
// made by the dialog, as CancelAfterARejectedOkPutsTheWordsBack shows.
TEST(FlowScaleFields, AreRegisterWords) {
    EXPECT_TRUE(std::holds_alternative<dialogs::FlowScale>(dialogs::readFlowScale("0", "4000")));
    EXPECT_TRUE(std::holds_alternative<dialogs::FlowScale>(dialogs::readFlowScale("100", "100")));
    for (auto [low, high] : {std::pair{"", "100"}, std::pair{"10", "65536"},
                             std::pair{"1e3", "2000"}, std::pair{"-5", "100"}}) {
        EXPECT_TRUE(std::holds_alternative<std::string>(dialogs::readFlowScale(low, high)))
            << low << " " << high;
    }
}

TEST(CommSettingsDialog, KeepsItselfOpenOnARefusal) {
    BoxRecorder recorder;
    dialogs::CommSettingsDialog dialog(nullptr, {"COM2", 1});
    // edit118 is the port field and edit134 the device address. 300 is above the 255 that the
    // readCommSettings cases still accept.
    dialog.findChild<QLineEdit*>("edit118")->setText("3");
    dialog.findChild<QLineEdit*>("edit134")->setText("300");
    // An invalid OK leaves the result Rejected and settings() empty, but the dialog stays usable,
    // so the second accept() below succeeds on the same object.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.settings().has_value());
    ASSERT_EQ(recorder.boxes.size(), 1u);

    dialog.findChild<QLineEdit*>("edit134")->setText("5");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.settings().has_value());
    EXPECT_EQ(dialog.settings()->portName, "COM3");
    EXPECT_EQ(dialog.settings()->deviceAddress, 5);
}

TEST(CommSettingsDialog, ListsThePluggedInDevicesAndGivesTheChosenPath) {
    // The directory is passed as the dialog's third argument, so its device scan looks under it
    // and sees only the files created here.
    testsupport::TempRoot fake;
    const std::string byId = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
    testsupport::TempRoot::writeFile(fake.path() + "/dev/ttyUSB0", "");
    std::filesystem::create_directories(fake.path() + "/dev/serial/by-id");
    // The relative target makes the by-id link resolve to <root>/dev/ttyUSB0, the same shape as
    // the system's own by-id links.
    std::filesystem::create_symlink("../../ttyUSB0", fake.path() + "/dev/serial/by-id/" + byId);

    dialogs::CommSettingsDialog dialog(nullptr, {"COM2", 1}, fake.path());
    auto* list = dialog.findChild<QListWidget*>("deviceList");
    // Two entries are expected. The first is the by-id link, shown by its name with underscores as
    // spaces, without the usb- and -if00-port0 parts, and with its target node in parentheses. The
    // second is the node itself with its kind.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "FTDI FT232R USB UART A50285BI (ttyUSB0)");
    EXPECT_EQ(list->item(1)->text(), "ttyUSB0: USB serial adapter");
    EXPECT_TRUE(list->selectedItems().isEmpty()) << "nothing is chosen when the dialog opens";

    dialog.findChild<QLineEdit*>("edit118")->setText("3");
    // Selecting a device empties the port-number field, so a typed number and a chosen device
    // never both feed the result.
    list->item(0)->setSelected(true);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("edit118")->text(), "")
        << "a device replaces the number";
    dialog.findChild<QLineEdit*>("edit134")->setText("4");
    dialog.accept();
    ASSERT_TRUE(dialog.settings().has_value());
    // The by-id link path is returned rather than /dev/ttyUSB0.
    EXPECT_EQ(dialog.settings()->portName, "/dev/serial/by-id/" + byId);
    EXPECT_EQ(dialog.settings()->deviceAddress, 4);
}

TEST(CommSettingsDialog, SaysSoWhenNothingIsPluggedIn) {
    testsupport::TempRoot fake;
    dialogs::CommSettingsDialog dialog(nullptr, {"COM2", 1}, fake.path());
    auto* list = dialog.findChild<QListWidget*>("deviceList");
    // With no device, the list holds one placeholder line that cannot be selected, so OK cannot
    // pick it.
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "No serial device is plugged in.");
    EXPECT_FALSE(list->item(0)->flags() & Qt::ItemIsSelectable);

    // Plugged in while the dialog is open: looking again finds it.
    testsupport::TempRoot::writeFile(fake.path() + "/dev/ttyACM0", "");
    // rescanDevices rebuilds the list, which replaces the placeholder. With no by-id link, the
    // chosen entry gives the node path itself.
    dialog.rescanDevices();
    ASSERT_EQ(list->count(), 1);
    list->item(0)->setSelected(true);
    dialog.accept();
    ASSERT_TRUE(dialog.settings().has_value());
    EXPECT_EQ(dialog.settings()->portName, "/dev/ttyACM0");
}

TEST(ScaleSettingsDialog, CancelAfterARejectedOkPutsTheWordsBack) {
    BoxRecorder recorder;
    // The later checks show that word 18 receives the minimum (edit118) and word 17 the maximum
    // (edit134).
    settings::SettingsImage image{};
    image[17] = 2500;
    image[18] = 50;
    QWidget mainWindow;
    // The recorded box's owner is checked below to be mainWindow.
    dialogs::ScaleSettingsDialog dialog(&mainWindow, &mainWindow, image);
    auto* minEdit = dialog.findChild<QLineEdit*>("edit118");
    auto* maxEdit = dialog.findChild<QLineEdit*>("edit134");
    minEdit->setText("100");
    maxEdit->setText("100");
    // 100 to 100 is refused because the maximum must be strictly higher than the minimum.
    dialog.accept();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].text, "Maximum fuel flow value should be higher than minimum flow");
    EXPECT_EQ(recorder.boxes[0].caption, "");
    EXPECT_EQ(recorder.boxes[0].owner, &mainWindow);
    EXPECT_EQ(maxEdit->text(), "") << "the maximum is emptied for a new try";
    // OK stores both fields in the image before it tests them, so the rejected words stay there
    // until Cancel.
    EXPECT_EQ(image[18], 100) << "OK stores both words before its test";
    EXPECT_EQ(image[17], 100);
    // reject() restores the words the image held when the dialog opened: 50 and 2500.
    dialog.reject();
    EXPECT_EQ(image[18], 50);
    EXPECT_EQ(image[17], 2500);
}

TEST(ScaleSettingsDialog, StoresAGoodScale) {
    BoxRecorder recorder;
    settings::SettingsImage image{};
    dialogs::ScaleSettingsDialog dialog(nullptr, nullptr, image);
    dialog.findChild<QLineEdit*>("edit118")->setText("0");
    dialog.findChild<QLineEdit*>("edit134")->setText("4000");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(image[18], 0);
    EXPECT_EQ(image[17], 4000);
    EXPECT_TRUE(recorder.boxes.empty());

    // A number a register cannot hold changes nothing.
    dialogs::ScaleSettingsDialog again(nullptr, nullptr, image);
    again.findChild<QLineEdit*>("edit118")->setText("0");
    again.findChild<QLineEdit*>("edit134")->setText("70000");
    again.accept();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(image[17], 4000);
    EXPECT_EQ(recorder.boxes.size(), 1u);
}

}  // namespace
