#pragma once

#include <functional>

#include "app/tools/tool_host.h"

namespace app {

// Accel Slopes: a window with the slope lines of the settings as they are
// now. It needs no line, so monitoring and logging go on while it is open.
// The zoom is kept from one window to the next.
std::function<void()> accelSlopesCommand(ToolHost& host);

// Accel Schedule: one window at a time. It holds the line while it is open
// and polls the live block itself; closing it with OK gives the line back
// and monitoring resumes.
std::function<void()> accelScheduleCommand(ToolHost& host);

}  // namespace app
