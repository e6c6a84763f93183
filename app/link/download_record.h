#pragma once

#include <ctime>
#include <string>

#include "app/link/download_runner.h"

namespace app {

// A download that went to the valve (or stopped, or never started), added to
// the valve's event file for the history (NVLLiquidValve/events/SN<serial>.csv).
// Returns why the line could not be written, or empty; the valve and its
// settings are never affected.
std::string recordDownload(int serial, std::time_t when, const std::string& tool,
                           const std::string& file, const DownloadReport& report);

// The outcome word of a download's report: "completed", "not read back",
// "stopped", "not started".
const char* downloadOutcomeWord(const DownloadReport& report);

}  // namespace app
