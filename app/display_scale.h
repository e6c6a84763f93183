#pragma once

#include <cstdint>
#include <optional>

#include "settings/settings_image.h"

class QWidget;

namespace app {

// The flow scale of the bars and traces when the user set one with Scale
// Settings. It belongs to the display: it is kept beside the settings image,
// so no later write to the valve can carry it into max_flow and min_flow.
// The next settings reply brings the valve's own scale back.
class DisplayScale {
  public:
    // The valve's settings with the display's scale put in, as the display
    // reads them.
    settings::SettingsImage applyTo(const settings::SettingsImage& valve) const;
    // Runs the Scale Settings dialog; true when a new scale was set.
    bool edit(QWidget* parent, const settings::SettingsImage& valve);
    void reset() { scale_.reset(); }

  private:
    struct Scale {
        std::int32_t minFlow;
        std::int32_t maxFlow;
    };
    std::optional<Scale> scale_;
};

}  // namespace app
