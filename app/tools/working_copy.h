#pragma once

#include <string>

#include "settings/settings_image.h"

namespace app {

// CalibData.dat, the working copy of the settings block that the settings
// tools read when they start and write when they end.
struct WorkingCopy {
    settings::SettingsImage image{};
    int wordsRead = -1;  // -1: the file could not be opened
};

// Reads `settingsWordCount` words over `image` (words not in the file keep
// the image's values).
WorkingCopy loadWorkingCopy(const settings::SettingsImage& image, int settingsWordCount);
// False when it could not be written (the old file is then unchanged).
bool saveWorkingCopy(const settings::SettingsImage& image, int settingsWordCount);

}  // namespace app
