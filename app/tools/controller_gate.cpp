#include "app/tools/controller_gate.h"

#include "app/tools/write_texts.h"
#include "dialogs/message_box.h"

namespace app {

bool requireConnectedController(ToolHost& host) {
    if (host.controllerConnected()) {
        return true;
    }
    dialogs::showMessageBox({host.toolParent(), notConnectedText(host), "Notice",
                             dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
    return false;
}

const char* notConnectedText(const ToolHost& host) {
    return host.readingSettings() ? kStillReadingText : kNotConnectedText;
}

}  // namespace app
