#pragma once

#include <QDialog>

#include "settings/register_map.h"

class QLineEdit;

namespace dialogs {

// "Scale Settings": the minimum and maximum fuel flow, stored straight into
// settings words 18 (min_flow) and 17 (max_flow). Both fields start empty.
// OK stores both words, then keeps the dialog open with a message while the
// maximum is not above the minimum. Cancel puts back the words the dialog
// found when it opened, so a rejected OK leaves nothing behind.
class ScaleSettingsDialog : public QDialog {
  public:
    ScaleSettingsDialog(QWidget* parent, QWidget* messageOwner, settings::SettingsImage& image);

    void accept() override;
    void reject() override;

  private:
    settings::SettingsImage& image_;
    QWidget* messageOwner_;
    const std::int32_t originalMin_;
    const std::int32_t originalMax_;
    QLineEdit* minEdit_;
    QLineEdit* maxEdit_;
};

}  // namespace dialogs
