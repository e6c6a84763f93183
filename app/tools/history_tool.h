#pragma once

#include "app/tools/tool_host.h"

namespace app {

// Valve History: the history dialog on the connected valve (any serial can
// be typed in), loaded by the history keeper away from the window's thread.
void runValveHistory(ToolHost& host);

}  // namespace app
