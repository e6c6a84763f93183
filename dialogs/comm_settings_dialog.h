#pragma once

#include <QDialog>
#include <optional>
#include <string>

#include "dialogs/comm_settings.h"

class QLineEdit;
class QListWidget;

namespace dialogs {

// "Communication Settings": the port number and the device address, and a
// list of the serial devices that are present to choose from instead of a
// number. Both fields start empty (showing the current values greyed) and
// nothing in the list is chosen; a field left empty keeps its current value.
// OK checks the fields and keeps the dialog open with a message when they
// cannot be used; the caller applies `settings()` after an accepted dialog.
// A device chosen in the list gives its path as the port name.
class CommSettingsDialog : public QDialog {
  public:
    // `deviceRoot` is where /dev and /sys are looked for ("/" but in tests).
    CommSettingsDialog(QWidget* parent, CommSettings current, std::string deviceRoot = "/");

    const std::optional<CommSettings>& settings() const { return settings_; }

    // Lists the devices present now.
    void rescanDevices();

    void accept() override;

  private:
    // The path of the device chosen in the list; empty when none is.
    std::string chosenDevicePath() const;

    CommSettings current_;
    std::string deviceRoot_;
    QLineEdit* portEdit_;
    QLineEdit* deviceEdit_;
    QListWidget* deviceList_;
    std::optional<CommSettings> settings_;
};

}  // namespace dialogs
