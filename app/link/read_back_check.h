#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "settings/settings_image.h"

namespace app {

// What a writing tool had confirmed, held until the next settings phase reads
// the valve back. The store command word is a command, not a setting, and is
// never compared.
class ReadBackCheck {
  public:
    void expect(const std::string& tool, const std::map<int, std::int32_t>& confirmed);
    bool pending() const { return !expected_.empty(); }

    // Compares the words read back with those confirmed and forgets them.
    // Empty when every word matches (or nothing was expected); otherwise a
    // message naming each word that differs.
    std::string check(const settings::SettingsImage& readBack, int settingsWordCount);

  private:
    std::string tool_;
    std::map<int, std::int32_t> expected_;
};

}  // namespace app
