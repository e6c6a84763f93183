#include "app/display_scale.h"

#include "dialogs/scale_settings_dialog.h"

namespace app {

settings::SettingsImage DisplayScale::applyTo(const settings::SettingsImage& valve) const {
    settings::SettingsImage shown = valve;
    if (scale_) {
        shown[settings::kMinFlowWord] = scale_->minFlow;
        shown[settings::kMaxFlowWord] = scale_->maxFlow;
    }
    return shown;
}

bool DisplayScale::edit(QWidget* parent, const settings::SettingsImage& valve) {
    // The dialog works on a copy; only the two scale words are taken from it.
    settings::SettingsImage scratch = applyTo(valve);
    dialogs::ScaleSettingsDialog dialog(parent, parent, scratch);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    scale_ = Scale{scratch[settings::kMinFlowWord], scratch[settings::kMaxFlowWord]};
    return true;
}

}  // namespace app
