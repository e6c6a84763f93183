/*
 * Builds the masked password prompt and decides in accept() whether it may close: only an entry
 * that isAcceptedPassword takes reaches QDialog::accept, after the assistance box. askPassword
 * runs the dialog modally and reports the result.
 */
#include "dialogs/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_buttons.h"
#include "dialogs/message_box.h"
#include "dialogs/password.h"

namespace dialogs {

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent), entry_(new QLineEdit(this)) {
    setWindowTitle("KFR Calibration Settings");
    entry_->setObjectName("edit118");
    entry_->setEchoMode(QLineEdit::Password);
    QDialogButtonBox* buttons = okCancelButtons(*this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("button1");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("button2");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter Password", this));
    layout->addWidget(entry_);
    layout->addWidget(buttons);
    entry_->setFocus();
}

// Overriding accept means any route that calls accept() passes through the check; a wrong entry
// never reaches QDialog::accept, so exec keeps running.
void PasswordDialog::accept() {
    if (isAcceptedPassword(entry_->text().toStdString())) {
        showMessageBox(
            {this, kPasswordAssistanceText, "Assistance", BoxIcon::None, BoxButtons::Ok});
        QDialog::accept();
        return;
    }
    showMessageBox({this, kPasswordWrongText, "Warning", BoxIcon::None, BoxButtons::Ok});
    // Clearing and refocusing lets the next try start from an empty field.
    entry_->clear();
    entry_->setFocus();
}

bool askPassword(QWidget* parent) {
    PasswordDialog dialog(parent);
    // The dialog lives on the stack and is gone when this returns; anything but an accepted code
    // ends with a result other than Accepted, giving false.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace dialogs
