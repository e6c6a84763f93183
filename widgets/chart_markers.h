#pragma once

// Change markers of a chart: each is tied to a sample column and carries a
// short label and a longer text for its tooltip. The store keeps them in
// column order and goes with the samples: clearing the chart drops every
// marker, and a new point written into a column drops the markers it had.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace widgets {

struct ChartMarker {
    int column = 0;
    std::string label;
    std::string tooltip;
};

class ChartMarkers {
  public:
    static constexpr std::size_t kMaxLabel = 20;
    // A column keeps its newest markers only: one column is one poll, and
    // more writes than this confirmed within one poll are not told apart on
    // the chart anyway.
    static constexpr int kPerColumn = 8;

    // Labels longer than kMaxLabel characters are cut.
    void add(int column, std::string_view label, std::string_view tooltip);
    void dropColumn(int column);
    void clear();

    // In column order; within a column, oldest first.
    const std::vector<ChartMarker>& all() const { return markers_; }
    bool empty() const { return markers_.empty(); }
    // Changes with every marker added or dropped.
    unsigned revision() const { return revision_; }
    // The markers of one column, newest first.
    std::vector<ChartMarker> inColumn(int column) const;

  private:
    std::vector<ChartMarker> markers_;
    unsigned revision_ = 0;
};

// The tooltip for markers found at a point: their texts one per line, in
// the order given; empty for none.
std::string markerTooltip(const std::vector<ChartMarker>& markers);

}  // namespace widgets
