#include "dialogs/comm_settings_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/dialog_buttons.h"
#include "dialogs/message_box.h"

namespace dialogs {

CommSettingsDialog::CommSettingsDialog(QWidget* parent)
    : QDialog(parent), portEdit_(new QLineEdit(this)), deviceEdit_(new QLineEdit(this)) {
    setWindowTitle("Communication Settings");
    portEdit_->setObjectName("edit118");
    deviceEdit_->setObjectName("edit134");
    portEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), portEdit_));

    auto* form = new QFormLayout;
    form->addRow("COM", portEdit_);
    form->addRow("Device ID", deviceEdit_);
    QDialogButtonBox* buttons = okCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    portEdit_->setFocus();
}

void CommSettingsDialog::accept() {
    auto read =
        readCommSettings(portEdit_->text().toStdString(), deviceEdit_->text().toStdString());
    if (auto* refusal = std::get_if<std::string>(&read)) {
        showMessageBox(
            {this, *refusal, "Communication Settings", BoxIcon::Warning, BoxButtons::Ok});
        return;
    }
    settings_ = std::get<CommSettings>(read);
    QDialog::accept();
}

}  // namespace dialogs
