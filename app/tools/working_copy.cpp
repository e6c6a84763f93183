#include "app/tools/working_copy.h"

#include "platform/folders.h"
#include "settings/settings_file.h"

namespace app {

WorkingCopy loadWorkingCopy(const settings::SettingsImage& image, int settingsWordCount) {
    WorkingCopy copy;
    copy.image = image;
    copy.wordsRead = settings::readSettingsFile(platform::settingsWorkingCopyPath(), copy.image,
                                                settingsWordCount);
    return copy;
}

bool saveWorkingCopy(const settings::SettingsImage& image, int settingsWordCount) {
    return settings::writeSettingsFile(platform::settingsWorkingCopyPath(), image,
                                       settingsWordCount);
}

}  // namespace app
