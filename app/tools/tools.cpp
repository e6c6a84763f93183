#include "app/tools/tools.h"

#include "app/command_ids.h"
#include "app/tools/calibration_tool.h"
#include "app/tools/download_tool.h"
#include "app/tools/simple_dialogs.h"
#include "app/tools/upload_tool.h"
#include "app/tools/valve_settings_tool.h"

namespace app {

void registerTools(CommandTable& commands, ToolHost& host) {
    commands.add(cmd::kAbout, [&host] { runAbout(host); });
    commands.add(cmd::kCalibrationData, [&host] { runCalibrationData(host); });
    commands.add(cmd::kValveSettings, [&host] { runValveSettings(host); });
    commands.add(cmd::kUploadSettings, [&host] { runUploadSettings(host); });
    commands.add(cmd::kDownloadSetting, [&host] { runDownloadSetting(host); });
}

}  // namespace app
