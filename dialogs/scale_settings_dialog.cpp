/*
 * Edits the minimum and maximum fuel flow words of a settings image that the caller shares by
 * reference. The constructor remembers both words as it finds them. accept parses the two edits,
 * writes the result into the image and closes only when the maximum is above the minimum. reject
 * writes the remembered words back.
 */
#include "dialogs/scale_settings_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/comm_settings.h"
#include "dialogs/dialog_buttons.h"
#include "dialogs/message_box.h"

namespace dialogs {

ScaleSettingsDialog::ScaleSettingsDialog(QWidget* parent, QWidget* messageOwner,
                                         settings::SettingsImage& image)
    : QDialog(parent),
      image_(image),
      messageOwner_(messageOwner),
      originalMin_(image[settings::kMinFlowWord]),
      originalMax_(image[settings::kMaxFlowWord]),
      minEdit_(new QLineEdit(this)),
      maxEdit_(new QLineEdit(this)) {
    setWindowTitle("Scale Settings");
    minEdit_->setObjectName("edit118");
    maxEdit_->setObjectName("edit134");
    for (QLineEdit* edit : {minEdit_, maxEdit_}) {
        // Digits only, so no sign or decimal point can be typed; an empty edit still passes this
        // validator.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    }
    auto* form = new QFormLayout;
    form->addRow("Minimum Fuel Flow", minEdit_);
    form->addRow("Maximum Fuel Flow", maxEdit_);
    QDialogButtonBox* buttons = okCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ScaleSettingsDialog::accept() {
    auto read = readFlowScale(minEdit_->text().toStdString(), maxEdit_->text().toStdString());
    if (auto* refusal = std::get_if<std::string>(&read)) {
        showMessageBox({this, *refusal, "Scale Settings", BoxIcon::Warning, BoxButtons::Ok});
        return;
    }
    const FlowScale scale = std::get<FlowScale>(read);
    // Both words are written before the order check, so a refused pair stays in the image until
    // reject restores it: min 500 with max 500 is stored, then refused, and the dialog stays open.
    image_[settings::kMinFlowWord] = scale.minFlow;
    image_[settings::kMaxFlowWord] = scale.maxFlow;
    if (scale.maxFlow > scale.minFlow) {
        QDialog::accept();
        return;
    }
    showMessageBox({messageOwner_, kMaxBelowMinMessage, "", BoxIcon::None, BoxButtons::Ok});
    maxEdit_->clear();
    maxEdit_->setFocus();
}

void ScaleSettingsDialog::reject() {
    image_[settings::kMinFlowWord] = originalMin_;
    image_[settings::kMaxFlowWord] = originalMax_;
    QDialog::reject();
}

}  // namespace dialogs
