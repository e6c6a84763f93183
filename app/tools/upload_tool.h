#pragma once

#include "app/tools/tool_host.h"

namespace app {

// Upload Settings: the Export Data dialog writes the valve's settings, as
// the monitoring cycle read them, to a settings file. Needs a connected
// controller; polling stops while the dialog is open and Connect follows.
void runUploadSettings(ToolHost& host);

}  // namespace app
