#pragma once

#include <QDialog>

namespace dialogs {

// "About KFR22 Flowdeck": the picture, the version line, the notice and OK.
class AboutDialog : public QDialog {
  public:
    explicit AboutDialog(QWidget* parent);
};

}  // namespace dialogs
