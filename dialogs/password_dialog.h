#pragma once

#include <QDialog>

class QLineEdit;

namespace dialogs {

// "KFR Calibration Settings": a masked entry for the access code. A right
// code shows the assistance message and accepts; a wrong one shows the
// warning, empties the entry and stays open for another try; Cancel
// rejects.
class PasswordDialog : public QDialog {
  public:
    explicit PasswordDialog(QWidget* parent);

    void accept() override;

  private:
    QLineEdit* entry_;
};

// Runs the prompt; true when access was granted.
bool askPassword(QWidget* parent);

}  // namespace dialogs
