#pragma once

// One setting of a valve over time, as a step chart: each value holds from
// its time until the next one, the last until a little past it. A frame,
// the value scale at the lowest and highest value, the first and last times
// under the plot, a title above it, and a dot at each point. The chart is a
// plain object that paints into whatever canvas it is given; the layout
// maths is apart from the painting and tested as a table.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace widgets {

struct StepPoint {
    std::int64_t time = 0;  // seconds
    std::int32_t value = 0;
};

// Where the plot lies in a chart of some size and how times and values map
// onto it.
struct StepChartLayout {
    int left = 0;
    int top = 0;
    int right = 0;  // the plot's right and bottom edges, inside the frame
    int bottom = 0;
    std::int64_t firstTime = 0;
    std::int64_t endTime = 1;  // the right edge: a little past the last point
    std::int32_t low = 0;      // the value at the bottom edge
    std::int32_t high = 1;     // the value at the top edge
    bool empty = true;         // too small to plot, or nothing to plot

    int xOf(std::int64_t time) const;
    int yOf(std::int32_t value) const;
};

// The plot inside a chart `width` x `height` with room for the texts
// (`textHeight` a line, `scaleWidth` for the value scale). Points must be in
// time order. One value alone gets a range around it; one time alone a span
// after it.
StepChartLayout layoutStepChart(int width, int height, const std::vector<StepPoint>& points,
                                int textHeight, int scaleWidth);

class StepChart {
  public:
    // Texts for the times under the plot; the time as a number by default.
    using TimeText = std::function<std::string(std::int64_t)>;

    void setPoints(std::vector<StepPoint> points) { points_ = std::move(points); }
    void setTitle(std::string title) { title_ = std::move(title); }
    void setTimeText(TimeText text) { timeText_ = std::move(text); }
    const std::vector<StepPoint>& points() const { return points_; }

    // Paints the whole chart into (0, 0, width, height). With no points the
    // plot says so; a size too small for a plot paints the background alone.
    void Paint(platform::Canvas& dc, int width, int height) const;

    static constexpr const char* kNoValuesText = "No values recorded for this setting.";

  private:
    std::vector<StepPoint> points_;
    std::string title_;
    TimeText timeText_;
};

}  // namespace widgets
