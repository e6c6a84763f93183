#pragma once

#include "app/tools/tool_host.h"

namespace app {

// A tool started while the link is reading the settings (right after start,
// Connect or a reconnect) waits for that to end, with a busy cursor, instead
// of refusing: only then is the image the valve's own. Returns whether the
// settings are read and the controller is connected.
bool waitForSettings(ToolHost& host);

// The tools that talk to the valve start only with a controller connected
// and its settings read (waiting for a settings phase under way); otherwise
// the reason is shown and this returns false.
bool requireConnectedController(ToolHost& host);

// Why a tool cannot talk to the valve now.
const char* notConnectedText(ToolHost& host);

}  // namespace app
