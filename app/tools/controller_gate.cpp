#include "app/tools/controller_gate.h"

#include "dialogs/message_box.h"

namespace app {

bool requireConnectedController(ToolHost& host) {
    if (host.controllerConnected()) {
        return true;
    }
    dialogs::showMessageBox({host.toolParent(), "Flowdeck is not connected to KFR22.", "Notice",
                             dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
    return false;
}

}  // namespace app
