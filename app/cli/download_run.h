#pragma once

#include <string>

#include "app/cli/valve_line.h"
#include "settings/download_plan.h"

namespace app::cli {

// Runs an agreed download on an open line: backup, confirmed writes at
// `paceMs`, store and read-back, with progress on standard error. A run that
// stops (a failed write, Ctrl-C) is restored from the backup. Returns the
// program's exit status: kSuccess, kDifferent (not read back as sent, or
// stopped and restored), kTrouble (nothing sent) or kLeftChanged (the
// restore did not complete). The download is added to valve `serial`'s
// event file for the history, with the settings file's name.
int runDownload(ValveLine& line, const settings::DownloadPlan& plan, int paceMs, int serial,
                const std::string& file);

}  // namespace app::cli
