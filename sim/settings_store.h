#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

namespace sim {

// The simulator's non-volatile memory: a text file of "register value" lines,
// one per settings register, so a person can read and edit it.
//
// Writes `words` (word k is register 100 + k) to `path` through a temporary
// file renamed into place, so a failed store leaves the earlier file whole.
// Returns false when the file could not be written.
bool saveSettings(const std::string& path, std::span<const std::uint16_t> words);

// The stored registers and values. Lines that are not a settings register
// number and a value from 0 to 65535 are skipped, as are '#' comments.
// Returns nothing when the file cannot be opened.
std::optional<std::map<int, std::uint16_t>> loadSettings(const std::string& path);

}  // namespace sim
