#pragma once

#include "app/command_table.h"
#include "app/tools/tool_host.h"

namespace app {

// Adds the commands of the tools (each in its own file under app/tools) to
// the main window's table.
void registerTools(CommandTable& commands, ToolHost& host);

}  // namespace app
