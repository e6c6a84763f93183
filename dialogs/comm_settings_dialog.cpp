/*
 * Runs the Communication Settings dialog: two fields plus a list of scanned serial devices, each
 * item carrying its path under kPathRole. Typing a number and choosing a device clear each other.
 * accept() checks the fields with readCommSettings against current_ and stores the result, using a
 * chosen device's path as the port name.
 */
#include "dialogs/comm_settings_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/dialog_buttons.h"
#include "dialogs/message_box.h"
#include "serial/port_scan.h"

namespace dialogs {

namespace {

constexpr int kPathRole = Qt::UserRole;

}  // namespace

CommSettingsDialog::CommSettingsDialog(QWidget* parent, CommSettings current,
                                       std::string deviceRoot)
    : QDialog(parent),
      current_(std::move(current)),
      deviceRoot_(std::move(deviceRoot)),
      portEdit_(new QLineEdit(this)),
      deviceEdit_(new QLineEdit(this)),
      deviceList_(new QListWidget(this)) {
    setWindowTitle("Communication Settings");
    portEdit_->setObjectName("edit118");
    deviceEdit_->setObjectName("edit134");
    deviceList_->setObjectName("deviceList");
    // The fields stay empty so that an untouched field reads as empty and keeps the current value;
    // the placeholders show that value.
    portEdit_->setPlaceholderText(QString::fromStdString("now " + current_.portName));
    deviceEdit_->setPlaceholderText(QString("now %1").arg(current_.deviceAddress));
    // Only digits can be typed into the port field. The device field has no validator and relies
    // on readCommSettings.
    portEdit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), portEdit_));

    auto* form = new QFormLayout;
    form->addRow("COM", portEdit_);
    form->addRow("Device ID", deviceEdit_);

    auto* listTitle = new QLabel("Or choose a serial device that is plugged in:", this);
    auto* rescan = new QPushButton("Look again", this);
    rescan->setObjectName("rescanDevices");
    // Kept from being the dialog's auto-default button, so Enter does not rescan.
    rescan->setAutoDefault(false);
    connect(rescan, &QPushButton::clicked, this, [this] { rescanDevices(); });

    // A number typed and a device chosen exclude each other.
    connect(deviceList_, &QListWidget::itemSelectionChanged, this, [this] {
        // clearSelection() from the port field also emits this signal. With nothing selected the
        // path is empty, so the typed number stays.
        if (!chosenDevicePath().empty()) {
            portEdit_->clear();
        }
    });
    // textEdited fires only for the user's typing, not for the clear() above, so choosing a device
    // does not undo its own selection.
    connect(portEdit_, &QLineEdit::textEdited, this, [this] { deviceList_->clearSelection(); });

    QDialogButtonBox* buttons = okCancelButtons(*this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(listTitle);
    layout->addWidget(deviceList_);
    layout->addWidget(rescan, 0, Qt::AlignLeft);
    layout->addWidget(buttons);
    rescanDevices();
    portEdit_->setFocus();
}

void CommSettingsDialog::rescanDevices() {
    deviceList_->clear();
    const std::vector<serial::SerialDevice> devices = serial::scanSerialDevices(deviceRoot_);
    for (const serial::SerialDevice& device : devices) {
        auto* item = new QListWidgetItem(QString::fromStdString(serial::describeDevice(device)));
        item->setData(kPathRole, QString::fromStdString(device.path));
        item->setToolTip(QString::fromStdString(device.path));
        deviceList_->addItem(item);
    }
    if (devices.empty()) {
        // The notice has no item flags, so it cannot be selected, and it holds no path for
        // chosenDevicePath to return.
        auto* item = new QListWidgetItem("No serial device is plugged in.");
        item->setFlags(Qt::NoItemFlags);
        deviceList_->addItem(item);
    }
}

std::string CommSettingsDialog::chosenDevicePath() const {
    const QList<QListWidgetItem*> chosen = deviceList_->selectedItems();
    if (chosen.isEmpty()) {
        return {};
    }
    return chosen.front()->data(kPathRole).toString().toStdString();
}

void CommSettingsDialog::accept() {
    const std::string devicePath = chosenDevicePath();
    // With a device chosen the port field reads as empty, so only the address is checked; the
    // device path then replaces current_'s port name. Example: port "5", an empty device field and
    // current address 17 give {"COM5", 17}.
    auto read = readCommSettings(devicePath.empty() ? portEdit_->text().toStdString() : "",
                                 deviceEdit_->text().toStdString(), current_);
    if (auto* refusal = std::get_if<std::string>(&read)) {
        showMessageBox(
            {this, *refusal, "Communication Settings", BoxIcon::Warning, BoxButtons::Ok});
        // A refusal leaves settings_ as it was and the dialog open.
        return;
    }
    settings_ = std::get<CommSettings>(read);
    if (!devicePath.empty()) {
        settings_->portName = devicePath;
    }
    QDialog::accept();
}

}  // namespace dialogs
