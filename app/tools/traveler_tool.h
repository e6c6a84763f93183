#pragma once

#include <optional>

#include "settings/settings_image.h"

class QWidget;

namespace app {

// The Print buttons of the settings dialogs: the Required Information
// dialog, then the Traveler on a printer or into a PDF file, dated today.
// `unsavedChanges`: the image holds values Save has not stored in the valve
// (the dialog warns before printing). The software version is live register
// 11 (the version times ten); without it the sheet leaves it blank.
void showTraveler(QWidget* parent, const settings::SettingsImage& image, int settingsWordCount,
                  bool unsavedChanges, std::optional<int> softwareVersionRegister = std::nullopt);

}  // namespace app
