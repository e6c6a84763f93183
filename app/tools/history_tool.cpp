/*
 * Opens the Valve History dialog with the keeper's loader, preset to the connected valve's serial
 * once settings are read; without a keeper, nothing opens.
 */
#include "app/tools/history_tool.h"

#include "app/link/live_link.h"
#include "app/tools/history_keeper.h"
#include "dialogs/valve_history_dialog.h"

namespace app {

void runValveHistory(ToolHost& host) {
    HistoryKeeper* keeper = host.history();
    if (keeper == nullptr) {
        return;
    }
    std::optional<int> serial;
    if (host.link().settingsReady()) {
        serial = host.link().image().serialNumber();
    }
    dialogs::ValveHistoryDialog dialog(host.toolParent(), serial, keeper->loader());
    dialog.exec();
}

}  // namespace app
