#pragma once

#include "app/tools/print_hook.h"
#include "app/tools/tool_host.h"

namespace app {

// The Valve Settings command: not connected gives the notice, a software
// version below 1.8 the HyperTerminal message, then the password. With
// access granted it borrows the line (polling stops), loads the working
// copy, runs the register list, saves the working copy and gives the line
// back (Connect).
void runValveSettings(ToolHost& host, const PrintHook& print = {});

}  // namespace app
