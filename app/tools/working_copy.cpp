#include "app/tools/working_copy.h"

#include "app/tools/tool_host.h"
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

void endSettingsTool(ToolHost& host, const std::string& tool, const settings::SettingsImage& image,
                     int settingsWordCount, const std::map<int, std::int32_t>& confirmed) {
    saveWorkingCopy(image, settingsWordCount);
    if (!confirmed.empty()) {
        host.expectReadBack(tool, confirmed);
    }
    host.refreshDisplay();
}

}  // namespace app
