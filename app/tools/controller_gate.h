#pragma once

#include "app/tools/tool_host.h"

namespace app {

// The tools that talk to the valve start only with a controller connected;
// otherwise "Flowdeck is not connected to KFR22." is shown and this returns
// false.
bool requireConnectedController(ToolHost& host);

}  // namespace app
