#pragma once

#include <QDialog>
#include <optional>

#include "dialogs/comm_settings.h"

class QLineEdit;

namespace dialogs {

// "Communication Settings": the port number and the device address. Both
// fields start empty. OK checks them and keeps the dialog open with a
// message when they cannot be used; the caller applies `settings()` after
// an accepted dialog.
class CommSettingsDialog : public QDialog {
  public:
    explicit CommSettingsDialog(QWidget* parent);

    const std::optional<CommSettings>& settings() const { return settings_; }

    void accept() override;

  private:
    QLineEdit* portEdit_;
    QLineEdit* deviceEdit_;
    std::optional<CommSettings> settings_;
};

}  // namespace dialogs
