/*
 * Checks the password gate in front of the calibration settings. isAcceptedPassword judges the
 * entered text alone. PasswordDialog calls it on OK: a wrong entry clears the field, shows a
 * warning and leaves the dialog rejected, while a right one shows an assistance message and
 * accepts. BoxRecorder collects the boxes so their captions and texts can be compared.
 */
#include "dialogs/password_dialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "dialogs/password.h"
#include "tests/support/box_recorder.h"

namespace {

TEST(Password, TheTwoCodesAndNothingElse) {
    struct Case {
        const char* entry;
        bool accepted;
    };
    // Surrounding spaces and leading zeros are allowed, but a sign, an inner space or any other
    // character is refused. The last case would match an accepted code if the parsed number
    // wrapped at 32 bits, so that must not happen.
    const Case cases[] = {
        {"7389", true},   {"6477", true},   {" 6477 ", true},      {"07389", true},
        {"7388", false},  {"", false},      {"abc", false},        {"7389x", false},
        {"-7389", false}, {"73 89", false}, {"4294974685", false},  // 7389 + 2^32
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dialogs::isAcceptedPassword(c.entry), c.accepted) << "\"" << c.entry << "\"";
    }
}

TEST(PasswordDialog, AWrongCodeClearsTheEntryAndARightOneAcceptsAfterTheAssistanceText) {
    testsupport::BoxRecorder boxes;
    dialogs::PasswordDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "KFR Calibration Settings");
    auto* entry = dialog.findChild<QLineEdit*>("edit118");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);

    entry->setText("1234");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(entry->text().isEmpty());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "Warning");
    // rfind(prefix, 0) == 0 tests that the box text starts with this prefix, whatever follows it.
    EXPECT_EQ(boxes.boxes[0].text.rfind("The password is incorrect!  \nPlease contact \n\n"
                                        "Engineering Department \nNorvale\n\n",
                                        0),
              0u);

    entry->setText("6477");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].caption, "Assistance");
    EXPECT_EQ(boxes.boxes[1].text.rfind("For assistance regarding valve settings  \nplease "
                                        "contact \n\nEngineering Department \nNorvale\n\n",
                                        0),
              0u);

    // A fresh dialog is used so that Cancel is checked without any earlier accept.
    dialogs::PasswordDialog again(nullptr);
    again.reject();
    EXPECT_EQ(again.result(), QDialog::Rejected) << "Cancel locks again";
}

}  // namespace
