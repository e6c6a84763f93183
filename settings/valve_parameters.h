#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "settings/settings_image.h"

namespace settings {

// The named view of the settings image: parameter name to value, in name
// order. Filled from the image for the words the connected controller has;
// a name keeps its last value until it is filled again. Looking up a name
// that is not there gives nothing and changes nothing, so a word the
// controller does not have is never shown as some value.
class ValveParameters {
  public:
    std::optional<std::int32_t> find(const std::string& name) const;
    void set(const std::string& name, std::int32_t value);
    bool contains(const std::string& name) const { return values_.count(name) != 0; }
    std::size_t size() const { return values_.size(); }

    // For every word k < settingsWordCount: parameter k = image[k].
    void fillFromImage(const SettingsImage& image, int settingsWordCount);
    // For every word k < settingsWordCount present here: image[k] = parameter
    // k. Absent names leave their word unchanged. Returns how many were
    // copied.
    int copyToImage(SettingsImage& image, int settingsWordCount) const;

    const std::map<std::string, std::int32_t>& entries() const { return values_; }

  private:
    std::map<std::string, std::int32_t> values_;
};

}  // namespace settings
