#include "app/tools/upload_tool.h"

#include "app/tools/controller_gate.h"
#include "dialogs/export_data_dialog.h"
#include "dialogs/message_box.h"
#include "platform/folders.h"
#include "settings/settings_file.h"

namespace app {

void runUploadSettings(ToolHost& host) {
    if (!requireConnectedController(host)) {
        return;
    }
    std::string refusal;
    // Holding the line stops polling; giving it back runs Connect.
    const auto lease = host.borrowLine("Export Data", refusal);
    if (!lease) {
        dialogs::showMessageBox({host.toolParent(), refusal, "Notice",
                                 dialogs::BoxIcon::Information, dialogs::BoxButtons::Ok});
        return;
    }
    const settings::SettingsImage image = host.monitorState().settingsImage;
    const int count = host.monitorState().settingsWordCount;
    dialogs::ExportDataDialog dialog(host.toolParent(), platform::settingsFilesFolder(),
                                     [&image, count](const std::string& path) {
                                         std::string error;
                                         settings::writeSettingsFile(path, image, count, error);
                                         return error;
                                     });
    dialog.exec();
}

}  // namespace app
