/*
 * Lets a layered frame add new samples onto its kept frame instead of repainting: growsInPlace
 * checks that the kept frame still matches the chart, paintNew draws only the new columns, and
 * kept records what the frame now shows.
 */
#include "widgets/trend_chart_growth.h"

namespace widgets {

platform::PixelRect TrendChartGrowth::area() const {
    const PlotGeometry& plot = chart_.plot();
    return platform::PixelRect{plot.left, plot.top, plot.right + 1, plot.bottom + 1};
}

bool TrendChartGrowth::growsInPlace() const {
    const ChartSamples& samples = chart_.samples();
    return samples.count() >= 1 && samples.cursor() == samples.count() &&
           samples.drawnUpTo() == paintedCount_ && !cursorLineShown_ && chart_.CursorLineCovered();
}

platform::PixelRect TrendChartGrowth::paintNew(platform::Canvas& canvas) {
    const PlotGeometry& plot = chart_.plot();
    // Taken before PaintNewSamples: with left 40, step 3 and drawnUpTo 10, the new area starts at
    // x 70.
    const int firstColumn = plot.left + plot.step() * chart_.samples().drawnUpTo();
    chart_.PaintNewSamples(canvas);
    return platform::PixelRect{firstColumn, plot.top, plot.right + 1, plot.bottom + 1};
}

void TrendChartGrowth::kept() {
    paintedCount_ = chart_.samples().count();
    cursorLineShown_ = !chart_.CursorLineCovered();
}

}  // namespace widgets
