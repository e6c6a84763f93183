/*
 * Keeps markers in one vector sorted by column and bumps revision_ on each change, so a caller can
 * tell when its drawing is stale. add inserts after the column's existing markers and trims the
 * oldest; inColumn walks backwards to return the newest first.
 */
#include "widgets/chart_markers.h"

#include <algorithm>

namespace widgets {

// With 8 markers already in column 5, the new one lands ninth, sameColumn is 9, and the single
// oldest marker, at first, is erased.
void ChartMarkers::add(int column, std::string_view label, std::string_view tooltip) {
    // After the last marker of its column, so a column reads oldest first.
    const auto at =
        std::upper_bound(markers_.begin(), markers_.end(), column,
                         [](int c, const ChartMarker& marker) { return c < marker.column; });
    const auto inserted = markers_.insert(
        at, ChartMarker{column, std::string(label.substr(0, kMaxLabel)), std::string(tooltip)});
    const auto first =
        std::lower_bound(markers_.begin(), inserted, column,
                         [](const ChartMarker& marker, int c) { return marker.column < c; });
    const auto sameColumn = inserted - first + 1;
    if (sameColumn > kPerColumn) {
        markers_.erase(first, first + (sameColumn - kPerColumn));
    }
    ++revision_;
}

// revision_ changes only when something was removed, so dropping an empty column, which advance
// does on every step, leaves it alone.
void ChartMarkers::dropColumn(int column) {
    const auto removed = std::erase_if(
        markers_, [column](const ChartMarker& marker) { return marker.column == column; });
    if (removed > 0) {
        ++revision_;
    }
}

void ChartMarkers::clear() {
    if (!markers_.empty()) {
        markers_.clear();
        ++revision_;
    }
}

std::vector<ChartMarker> ChartMarkers::inColumn(int column) const {
    std::vector<ChartMarker> found;
    for (auto it = markers_.rbegin(); it != markers_.rend(); ++it) {
        if (it->column == column) {
            found.push_back(*it);
        }
    }
    return found;
}

// A marker with no tooltip text falls back to its label.
std::string markerTooltip(const std::vector<ChartMarker>& markers) {
    std::string text;
    for (const ChartMarker& marker : markers) {
        if (!text.empty()) {
            text += '\n';
        }
        text += marker.tooltip.empty() ? marker.label : marker.tooltip;
    }
    return text;
}

}  // namespace widgets
