/*
 * Shows the About dialog modally over the tool parent.
 */
#include "app/tools/simple_dialogs.h"

#include "dialogs/about_dialog.h"

namespace app {

void runAbout(ToolHost& host) {
    dialogs::AboutDialog dialog(host.toolParent());
    dialog.exec();
}

}  // namespace app
