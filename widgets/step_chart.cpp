/*
 * Lays out and paints a valve setting as steps. layoutStepChart turns the canvas size, line height
 * and scale text width into the plot rectangle and the time and value ranges, and xOf and yOf map
 * a point into it. Paint measures the lowest and highest value texts before layout because the
 * left edge depends on their width, then draws the background, title, frame, scale, times, steps
 * and dots in that order.
 */
#include "widgets/step_chart.h"

#include <algorithm>

namespace widgets {

namespace {

constexpr int kMargin = 8;
constexpr int kDot = 2;  // half the side of a point's dot
const platform::Color kBackground = platform::rgb(255, 255, 255);
const platform::Color kFrame = platform::rgb(128, 128, 128);
const platform::Color kStep = platform::rgb(0, 0, 192);
const platform::Color kText = platform::rgb(0, 0, 0);

}  // namespace

int StepChartLayout::xOf(std::int64_t time) const {
    // Time 50 with firstTime 0, endTime 100, left 10 and right 210 gives 110; the cast truncates
    // toward zero.
    const double share =
        static_cast<double>(time - firstTime) / static_cast<double>(endTime - firstTime);
    return left + static_cast<int>(share * (right - left));
}

int StepChartLayout::yOf(std::int32_t value) const {
    // Widened to 64 bits so high - low cannot overflow. Low maps to bottom and high to top: low 0,
    // high 10, top 20, bottom 120, value 5 gives 70.
    const double share = static_cast<double>(value - static_cast<std::int64_t>(low)) /
                         static_cast<double>(static_cast<std::int64_t>(high) - low);
    return bottom - static_cast<int>(share * (bottom - top));
}

StepChartLayout layoutStepChart(int width, int height, const std::vector<StepPoint>& points,
                                int textHeight, int scaleWidth) {
    StepChartLayout layout;
    // A scale width of 30 puts the left edge at 46, one margin either side of the scale texts.
    layout.left = kMargin + scaleWidth + kMargin;
    // Leaves room for the title line above the plot and the time line below it.
    layout.top = kMargin + textHeight + kMargin;
    layout.right = width - kMargin;
    layout.bottom = height - kMargin - textHeight - kMargin;
    // Too small or no points: empty stays true and the default ranges keep both divisors at 1.
    if (points.empty() || layout.right - layout.left < 2 * kMargin ||
        layout.bottom - layout.top < 2 * kMargin) {
        return layout;
    }
    layout.empty = false;
    layout.firstTime = points.front().time;
    const std::int64_t span = points.back().time - layout.firstTime;
    // The last value holds a twentieth of the span past its time (a minute
    // at least), so it shows as a step too.
    layout.endTime = points.back().time + std::max<std::int64_t>(60, span / 20);
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(),
        [](const StepPoint& a, const StepPoint& b) { return a.value < b.value; });
    layout.low = low->value;
    layout.high = high->value;
    if (layout.low == layout.high) {
        // One value: in the middle of a range around it.
        layout.low = layout.low > INT32_MIN ? layout.low - 1 : layout.low;
        layout.high = layout.high < INT32_MAX ? layout.high + 1 : layout.high;
    }
    return layout;
}

void StepChart::Paint(platform::Canvas& dc, int width, int height) const {
    if (width <= 0 || height <= 0) {
        return;
    }
    dc.SelectPen(platform::nullPen());
    dc.SelectBrush(platform::solidBrush(kBackground));
    dc.PatBlt(0, 0, width, height);
    dc.SelectFont(platform::ansiFixedFont());
    // The metrics and extents below are measured in the fixed font just selected.
    const platform::TextMetrics metrics = dc.GetTextMetrics();
    const auto timeText = [this](std::int64_t time) {
        return timeText_ ? timeText_(time) : std::to_string(time);
    };
    int scaleWidth = 0;
    if (!points_.empty()) {
        const auto [low, high] = std::minmax_element(
            points_.begin(), points_.end(),
            [](const StepPoint& a, const StepPoint& b) { return a.value < b.value; });
        // Only the lowest and highest values are printed on the scale, so the wider of those two
        // texts sets its width.
        scaleWidth = std::max(dc.GetTextExtent(std::to_string(low->value)).cx,
                              dc.GetTextExtent(std::to_string(high->value)).cx);
    }
    const StepChartLayout layout =
        layoutStepChart(width, height, points_, metrics.tmHeight, scaleWidth);
    // An empty layout can still mean only that there are no points, which still get the frame and
    // notice; a plot that is too small stops here with only the background.
    if (layout.right - layout.left < 2 * kMargin || layout.bottom - layout.top < 2 * kMargin) {
        return;
    }
    dc.SetBkMode(platform::BkMode::Transparent);
    dc.SetTextColor(kText);
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    dc.TextOut(layout.left, kMargin, title_);

    dc.SelectPen(platform::solidPen(1, kFrame));
    dc.SelectBrush(platform::hollowBrush());
    dc.Rectangle(layout.left - 1, layout.top - 1, layout.right + 1, layout.bottom + 1);
    if (layout.empty) {
        dc.SetTextAlign(platform::TA_CENTER | platform::TA_TOP);
        dc.TextOut((layout.left + layout.right) / 2, (layout.top + layout.bottom) / 2,
                   kNoValuesText);
        return;
    }

    // The value scale at the lowest and highest value, the times below.
    const auto [low, high] = std::minmax_element(
        points_.begin(), points_.end(),
        [](const StepPoint& a, const StepPoint& b) { return a.value < b.value; });
    dc.SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
    // Half a line up, so the text centres on its value's height.
    dc.TextOut(layout.left - kMargin, layout.yOf(high->value) - metrics.tmHeight / 2,
               std::to_string(high->value));
    if (low->value != high->value) {
        dc.TextOut(layout.left - kMargin, layout.yOf(low->value) - metrics.tmHeight / 2,
                   std::to_string(low->value));
    }
    const int below = layout.bottom + kMargin;
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    dc.TextOut(layout.left, below, timeText(points_.front().time));
    if (points_.size() > 1 && points_.back().time != points_.front().time) {
        dc.SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
        dc.TextOut(layout.right, below, timeText(points_.back().time));
    }

    // The steps in a thin pen: across to the next point's time, then up or
    // down to its value.
    dc.SelectPen(platform::solidPen(1, kStep));
    dc.MoveTo(layout.xOf(points_.front().time), layout.yOf(points_.front().value));
    for (std::size_t i = 1; i < points_.size(); ++i) {
        const int x = layout.xOf(points_[i].time);
        dc.LineTo(x, layout.yOf(points_[i - 1].value));
        dc.LineTo(x, layout.yOf(points_[i].value));
    }
    // The right edge is xOf(endTime), so the last value runs flat up to it.
    dc.LineTo(layout.right, layout.yOf(points_.back().value));
    dc.SelectBrush(platform::solidBrush(kStep));
    for (const StepPoint& p : points_) {
        const int x = layout.xOf(p.time);
        const int y = layout.yOf(p.value);
        // The corners span x - 2 to x + 3: two pixels before the centre and three past it, since
        // the far edges take the + 1.
        dc.Rectangle(x - kDot, y - kDot, x + kDot + 1, y + kDot + 1);
    }
}

}  // namespace widgets
