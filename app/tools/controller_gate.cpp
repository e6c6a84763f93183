#include "app/tools/controller_gate.h"

#include "app/tools/write_texts.h"
#include "dialogs/message_box.h"

namespace app {

namespace {

void refuse(ToolHost& host, const char* why) {
    dialogs::showMessageBox(
        {host.toolParent(), why, "Notice", dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
}

}  // namespace

bool requireConnectedController(ToolHost& host) {
    if (host.controllerConnected()) {
        return true;
    }
    refuse(host, notConnectedText(host));
    return false;
}

bool refuseWhileReadingSettings(ToolHost& host) {
    if (!host.readingSettings()) {
        return false;
    }
    refuse(host, kStillReadingText);
    return true;
}

const char* notConnectedText(const ToolHost& host) {
    return host.readingSettings() ? kStillReadingText : kNotConnectedText;
}

}  // namespace app
