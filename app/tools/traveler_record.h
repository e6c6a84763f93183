#pragma once

#include <ctime>
#include <string>

#include "dialogs/traveler_sheet.h"

namespace app {

// A Traveler printed (`pdf` false: `destination` is the printer) or saved
// as a PDF file, added to the valve's event file for the history
// (NVLLiquidValve/events/SN<serial>.csv). Returns why the line could not be
// written, or empty.
std::string recordTraveler(int serial, std::time_t when, bool pdf, const std::string& destination,
                           const dialogs::TravelerFields& fields);

}  // namespace app
