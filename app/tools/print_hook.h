#pragma once

#include <functional>

#include "settings/settings_image.h"

class QWidget;

namespace app {

// Opens the Traveler for the settings a tool holds: its parent window, the
// image, how many words the valve has and whether the valve holds changes
// that were not stored yet. Empty until the Traveler is part of the program.
using PrintHook = std::function<void(QWidget* parent, const settings::SettingsImage& image,
                                     int settingsWordCount, bool unsavedChanges)>;

inline constexpr const char* kTravelerNotAvailableText =
    "Printing the Traveler is not available yet.";

}  // namespace app
