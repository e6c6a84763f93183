#include "app/tools/tools.h"

#include "app/command_ids.h"
#include "app/tools/download_tool.h"
#include "app/tools/simple_dialogs.h"
#include "app/tools/upload_tool.h"

namespace app {

void registerTools(CommandTable& commands, ToolHost& host) {
    commands.add(cmd::kAbout, [&host] { runAbout(host); });
    commands.add(cmd::kUploadSettings, [&host] { runUploadSettings(host); });
    commands.add(cmd::kDownloadSetting, [&host] { runDownloadSetting(host); });
}

}  // namespace app
