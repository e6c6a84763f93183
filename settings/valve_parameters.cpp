/*
 * Keeps a name-to-value map in step with the settings image. fillFromImage copies each word in the
 * set into the map under its parameter name. copyToImage writes back only the names the map holds,
 * so image words with no matching name keep their contents.
 */
#include "settings/valve_parameters.h"

#include "settings/register_map.h"

namespace settings {

std::optional<std::int32_t> ValveParameters::find(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void ValveParameters::set(const std::string& name, std::int32_t value) {
    values_[name] = value;
}

void ValveParameters::fillFromImage(const SettingsImage& image, int settingsWordCount) {
    for (int k = 0; wordInSet(k, settingsWordCount); ++k) {
        // A later fill overwrites existing names. Names for words beyond a smaller count keep
        // their earlier values.
        values_[parameterName(k)] = image[static_cast<std::size_t>(k)];
    }
}

int ValveParameters::copyToImage(SettingsImage& image, int settingsWordCount) const {
    int copied = 0;
    for (int k = 0; wordInSet(k, settingsWordCount); ++k) {
        if (const auto value = find(parameterName(k))) {
            image[static_cast<std::size_t>(k)] = *value;
            ++copied;
        }
    }
    return copied;
}

}  // namespace settings
