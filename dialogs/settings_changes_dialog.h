#pragma once

#include <QDialog>
#include <string>

#include "settings/download_plan.h"

class QTreeWidget;

namespace dialogs {

// Lists every word a download will change before anything is sent: name,
// register, the valve's value and the file's, and the identity words the
// download keeps. "Download" goes on; Cancel (or Esc) sends nothing.
class SettingsChangesDialog : public QDialog {
  public:
    SettingsChangesDialog(QWidget* parent, const settings::DownloadPlan& plan,
                          const std::string& fileName);

    QTreeWidget& list() const { return *list_; }

  private:
    QTreeWidget* list_;
};

}  // namespace dialogs
