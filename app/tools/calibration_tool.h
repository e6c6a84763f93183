#pragma once

#include "app/link/run_driver.h"
#include "app/tools/print_hook.h"
#include "app/tools/tool_host.h"

namespace app {

struct CalibrationToolOptions {
    PrintHook print;
    int updateAllPaceMs = kUpdateAllPaceMs;
};

// The Calibration Data command: borrows the line (polling stops), loads the
// working copy, runs the dialog, saves the working copy and gives the line
// back (Connect). Only values the valve confirmed reach the image, the
// working copy and the main window.
void runCalibrationData(ToolHost& host, const CalibrationToolOptions& options = {});

}  // namespace app
