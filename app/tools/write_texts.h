#pragma once

#include <string>

#include "app/link/valve_writer.h"

namespace app {

inline constexpr const char* kNotConnectedText = "Flowdeck is not connected to KFR22.";
inline constexpr const char* kStillReadingText =
    "Flowdeck is still reading the settings of KFR22. Please try again in a moment.";
inline constexpr const char* kTimeOutText = "Communication Time-Out. Please try again.";

// What the technician reads when a write to `reg` was not confirmed: why,
// with the time-out message first when the valve did not answer.
std::string notConfirmedText(const std::string& what, const WriteReport& report);

// True when a run's failure text says the valve stopped answering.
bool failedForSilence(const std::string& failureText);

}  // namespace app
