#pragma once

#include <string>

#include "app/link/run_driver.h"
#include "app/tools/tool_host.h"

namespace app {

struct DownloadToolOptions {
    int paceMs = kDownloadPaceMs;  // between two writes
    std::string backupFolder;      // empty: NVLLiquidValve/backups
};

// Download Setting: the Download Valve Settings dialog loads a checked
// settings file, compares it with the valve, and after the technician
// confirmed the list of changes saves a backup, writes the changes, stores
// them and reads them back. A run that stops offers Restore. Needs a
// connected controller; the tool holds the line while it is open and
// Connect follows.
void runDownloadSetting(ToolHost& host, const DownloadToolOptions& options = {});

}  // namespace app
