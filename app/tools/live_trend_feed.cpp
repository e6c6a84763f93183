/*
 * Subscribes to two link signals: each sample passes the live registers, settings words and
 * calendar time to the panel, and each confirmed write that changeMarkOf turns into a mark adds a
 * marker.
 */
#include "app/tools/live_trend_feed.h"

#include "app/change_marks.h"
#include "dialogs/live_trend_panel.h"

namespace app {

LiveTrendFeed::LiveTrendFeed(LiveLink& link, dialogs::LiveTrendPanel& panel) {
    samples_ = link.sampled.listen([&link, &panel](const datalog::ClockReading& now) {
        panel.addSample(link.state().liveRegisters, link.image().words(),
                        static_cast<std::time_t>(now.calendarSeconds));
    });
    writes_ = link.writeConfirmed.listen([&panel](const WriteReport& report) {
        if (const auto mark = changeMarkOf(report)) {
            panel.addMarker(mark->label, mark->tooltip);
        }
    });
}

}  // namespace app
