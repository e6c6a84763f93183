#include "app/tool_commands.h"

#include "app/command_ids.h"
#include "app/link/live_link.h"
#include "app/tools/accel_tools.h"
#include "app/tools/calibration_tool.h"
#include "app/tools/download_tool.h"
#include "app/tools/history_keeper.h"
#include "app/tools/history_tool.h"
#include "app/tools/simple_dialogs.h"
#include "app/tools/traveler_tool.h"
#include "app/tools/upload_tool.h"
#include "app/tools/valve_settings_tool.h"

namespace app {

namespace {

// The Print buttons of the settings tools open the Traveler with the
// controller's software version from the last live reply.
PrintHook travelerFor(ToolHost& host) {
    return [&host](QWidget* parent, const settings::SettingsImage& image, int settingsWordCount,
                   bool unsavedChanges) {
        showTraveler(parent, image, settingsWordCount, unsavedChanges,
                     host.link().state().softwareVersion());
    };
}

// A settings tool, then a sync of the valve history in the background: its
// writes, downloads and Travelers reach the database when it closes.
std::function<void()> syncedAfter(ToolHost& host, std::function<void()> tool) {
    return [&host, tool = std::move(tool)] {
        tool();
        if (HistoryKeeper* keeper = host.history()) {
            keeper->toolClosed();
        }
    };
}

}  // namespace

void registerTools(CommandTable& commands, ToolHost& host) {
    commands.add(cmd::kAbout, [&host] { runAbout(host); });
    commands.add(cmd::kCalibrationData,
                 syncedAfter(host, [&host] { runCalibrationData(host, {travelerFor(host)}); }));
    commands.add(cmd::kValveSettings,
                 syncedAfter(host, [&host] { runValveSettings(host, travelerFor(host)); }));
    commands.add(cmd::kUploadSettings, syncedAfter(host, [&host] { runUploadSettings(host); }));
    commands.add(cmd::kDownloadSetting, syncedAfter(host, [&host] { runDownloadSetting(host); }));
    commands.add(cmd::kValveHistory, [&host] { runValveHistory(host); });
    commands.add(cmd::kAccelSlopes, accelSlopesCommand(host));
    commands.add(cmd::kAccelSchedule, accelScheduleCommand(host));
}

}  // namespace app
