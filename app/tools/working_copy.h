#pragma once

#include <cstdint>
#include <map>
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

class ToolHost;

// What every settings tool does as it ends: the working copy takes the image
// (only confirmed values are in it), the words it confirmed are checked at
// the next settings read, and the display is refreshed.
void endSettingsTool(ToolHost& host, const std::string& tool, const settings::SettingsImage& image,
                     int settingsWordCount, const std::map<int, std::int32_t>& confirmed);

}  // namespace app
