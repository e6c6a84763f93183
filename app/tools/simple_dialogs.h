#pragma once

#include "app/tools/tool_host.h"

namespace app {

// The About box.
void runAbout(ToolHost& host);

}  // namespace app
