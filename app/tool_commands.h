#pragma once

#include "app/command_table.h"
#include "app/tools/tool_host.h"

namespace app {

// Binds the menu's command ids to the tools (each in its own file under
// app/tools): the one place the window's commands meet the tools, so the
// tools need nothing of the window but their host.
void registerTools(CommandTable& commands, ToolHost& host);

}  // namespace app
