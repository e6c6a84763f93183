/*
 * Upload Settings checks for a connected controller, then copies the link's current image and word
 * count. It hands the Export Data dialog a callback that writes them to whichever path is chosen
 * under the settings-files folder.
 */
#include "app/tools/upload_tool.h"

#include "app/link/live_link.h"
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
    // The valve's settings as read in this connection; monitoring goes on.
    const settings::SettingsImage image = host.link().image().words();
    const int count = host.link().image().wordCount();
    dialogs::ExportDataDialog dialog(host.toolParent(), platform::settingsFilesFolder(),
                                     [&image, count](const std::string& path) {
                                         std::string error;
                                         settings::writeSettingsFile(path, image, count, error);
                                         return error;
                                     });
    dialog.exec();
}

}  // namespace app
