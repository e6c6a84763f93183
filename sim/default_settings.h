#pragma once

#include <array>
#include <cstdint>

#include "sim/register_map.h"

namespace sim {

// The settings a freshly calibrated valve leaves the bench with: a 4000 PPH
// valve with a five-point feed-forward table (eleven points from 2.8 on) and
// an acceleration schedule whose slopes cross inside the pressure range.
// Word k is register 100 + k.
std::array<std::uint16_t, kMaxSettingsWordCount> defaultSettings(int serialNumber, int address);

}  // namespace sim
