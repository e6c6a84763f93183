#pragma once

#include <array>
#include <cstdint>

namespace settings {

// The controller's settings block: word k is holding register 100 + k.
// Words read from the controller are 0..65535; words a user typed may hold
// any integer until they are checked for writing.
inline constexpr int kSettingsFirstRegister = 100;
inline constexpr int kMaxSettingsWords = 120;
using SettingsImage = std::array<std::int32_t, kMaxSettingsWords>;

// How many settings registers a controller has, from its software version
// (live register 11, the version times ten): below 26 -> 76, 26 or 27 -> 81,
// 28 and above -> 120.
constexpr int settingsWordCountFor(int softwareVersionRegister) {
    if (softwareVersionRegister < 26) {
        return 76;
    }
    if (softwareVersionRegister < 28) {
        return 81;
    }
    return 120;
}

}  // namespace settings
