#pragma once

#include "app/tools/tool_host.h"

namespace app {

// The tools that talk to the valve start only with a controller connected
// and its settings read; otherwise the reason is shown and this returns
// false.
bool requireConnectedController(ToolHost& host);

// True, after saying so, while Connect is still reading the settings: a
// tool that opens without a controller must not open on the image of the
// valve that was there before.
bool refuseWhileReadingSettings(ToolHost& host);

// Why a tool cannot talk to the valve now: not connected, or Connect is
// still reading the settings (the image may still be another valve's).
const char* notConnectedText(const ToolHost& host);

}  // namespace app
