#pragma once

#include <ctime>
#include <string>

#include "app/tools/download_runner.h"
#include "dialogs/traveler_sheet.h"

namespace app {

// What the tools add to the valve's event file for the history
// (NVLLiquidValve/events/SN<serial>.csv). Each returns why the line could not
// be written, or empty; the valve and its settings are never affected.

// A download that went to the valve (or stopped, or never started).
std::string recordDownload(int serial, std::time_t when, const std::string& tool,
                           const std::string& file, const DownloadReport& report);

// A Traveler printed (`pdf` false: `destination` is the printer) or saved
// as a PDF file.
std::string recordTraveler(int serial, std::time_t when, bool pdf, const std::string& destination,
                           const dialogs::TravelerFields& fields);

// The outcome word of a download's report: "completed", "not read back",
// "stopped", "not started".
const char* downloadOutcomeWord(const DownloadReport& report);

}  // namespace app
