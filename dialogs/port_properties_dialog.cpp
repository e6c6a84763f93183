/*
 * Builds a read-only form of a port's name, device path and line settings, one QLabel per row.
 * Each label is named after its row, so the field can be found by object name. Nothing reads the
 * labels back or writes to the port.
 */
#include "dialogs/port_properties_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/dialog_buttons.h"

namespace dialogs {

namespace {

QString parityName(serial::Parity parity) {
    // Any parity value other than Odd or Even, None included, shows as "None".
    switch (parity) {
        case serial::Parity::Odd:
            return "Odd";
        case serial::Parity::Even:
            return "Even";
        case serial::Parity::None:
            break;
    }
    return "None";
}

}  // namespace

PortPropertiesDialog::PortPropertiesDialog(QWidget* parent, const serial::PortConfig& config,
                                           const std::string& devicePath)
    : QDialog(parent) {
    setWindowTitle(QString::fromStdString(config.name) + " Properties");
    auto* form = new QFormLayout;
    // Captures form by reference, so form must exist before the first row call; every label is
    // parented to the dialog.
    const auto row = [&](const char* label, const QString& value) {
        auto* field = new QLabel(value, this);
        field->setObjectName(label);
        form->addRow(label, field);
    };
    row("Port", QString::fromStdString(config.name));
    row("Device", QString::fromStdString(devicePath));
    row("Bits per second", QString::number(config.line.baudRate));
    row("Data bits", QString::number(config.line.dataBits));
    row("Parity", parityName(config.line.parity));
    row("Stop bits", QString::number(config.line.stopBits));
    // Flow control is a fixed text, not read from config.
    row("Flow control", "None");
    QDialogButtonBox* buttons = okCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    // form has no parent until it is added here, which hands it to the dialog's layout.
    layout->addLayout(form);
    layout->addWidget(buttons);
}

}  // namespace dialogs
