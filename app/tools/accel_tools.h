#pragma once

#include <functional>

#include "app/tools/tool_host.h"

namespace app {

// Accel Slopes: a window with the slope lines of the settings as they are
// now. It needs no line, so monitoring and logging go on while it is open.
// The zoom is kept from one window to the next.
std::function<void()> accelSlopesCommand(ToolHost& host);

// Accel Schedule: one window at a time. Its operating point follows the
// monitoring cycle's live samples; a link that stops polling marks the point
// stale at once.
std::function<void()> accelScheduleCommand(ToolHost& host);

}  // namespace app
