#pragma once

// The sample store of a chart: per trace and sample index a value on the
// fixed 0 ... 10000 scale (0 = the trace's maximum, 10000 its minimum) and a
// status, one time per sample index, and the write position, cursor and how
// far the traces have been drawn.
//
// The store holds at least 1000 indices and grows with the window, so a plot
// of any width (a zoomed chart on a 4K screen) stays inside it; every index
// a caller passes is checked.
//
// Change markers are kept here too, with the columns they belong to.

#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "widgets/chart_markers.h"

namespace widgets {

enum class SampleStatus : std::uint8_t {
    Valid = 0,
    BelowRange = 1,
    AboveRange = 2,
    NoData = 3,
};

class ChartSamples {
  public:
    static constexpr int kTraces = 8;
    static constexpr int kMinimumCapacity = 1000;
    static constexpr std::int16_t kEmpty = 10000;

    ChartSamples();

    // Makes the window's last index (the write position can reach it) fit.
    void setWindow(int window);
    int window() const { return window_; }
    int capacity() const { return static_cast<int>(timestamp_.size()); }

    // Stores a value already mapped onto the sample scale at the write
    // position. Out-of-range values are kept (saturated to 16 bits) and
    // marked; NaN is no data. False for a trace outside 0 ... 7.
    bool store(int trace, double scaled);
    void stamp(std::time_t time);
    // Moves to the next index, dropping the markers left there; past the
    // window everything is cleared and writing starts again at 0. The
    // cursor follows.
    void advance();
    // Empties every trace and drops every marker; the times go too.
    void clear();
    // A marker on the write position's column: the newest point.
    void addMarker(std::string_view label, std::string_view tooltip);
    const ChartMarkers& markers() const { return markers_; }
    // Indices outside 0 ... window are refused.
    bool setCursor(int index);
    void setDrawnUpTo(int index) { drawnUpTo_ = index; }

    int count() const { return count_; }
    int cursor() const { return cursor_; }
    int drawnUpTo() const { return drawnUpTo_; }

    // Reads outside the store give an empty sample with no data and no time.
    std::int16_t sample(int trace, int index) const {
        return contains(trace, index) ? sample_[at(trace, index)] : kEmpty;
    }
    SampleStatus status(int trace, int index) const {
        return contains(trace, index) ? status_[at(trace, index)] : SampleStatus::NoData;
    }
    std::time_t timestamp(int index) const {
        return index >= 0 && index < capacity() ? timestamp_[static_cast<std::size_t>(index)] : 0;
    }

  private:
    bool contains(int trace, int index) const {
        return trace >= 0 && trace < kTraces && index >= 0 && index < stride_;
    }
    std::size_t at(int trace, int index) const {
        return static_cast<std::size_t>(trace) * static_cast<std::size_t>(stride_) +
               static_cast<std::size_t>(index);
    }

    int window_ = 10;
    int count_ = 0;
    int cursor_ = 0;
    int drawnUpTo_ = 0;
    int stride_ = kMinimumCapacity;  // indices per trace
    std::vector<std::int16_t> sample_;
    std::vector<SampleStatus> status_;
    std::vector<std::time_t> timestamp_;
    ChartMarkers markers_;
};

}  // namespace widgets
