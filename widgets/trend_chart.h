#pragma once

// The strip chart: up to eight traces drawn as step lines across a gridded
// plot, a red cursor line with its date and time, five clock-time labels, a
// 0 ... 100 scale on the right and a legend entry per trace. It fills from
// left to right and starts again, cleared, when the plot is full.
//
// Paint sequence per update: PaintBackground, PaintAxis, PaintTraces (which
// restores the saved background over the sample columns before drawing).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/chart_base.h"

namespace widgets {

class TrendChart : public ChartBase {
  public:
    static constexpr std::size_t kMaxBoxLabel = 35;

    TrendChart();
    ~TrendChart() override = default;

    // The legend flag of SetLegend prints the trace's value with the decimals
    // code given to PaintAxis (else with one decimal).

    // Value boxes and their labels (0 ... 7; other indices refused). A value
    // box that was never placed is not drawn, nor is its label.
    bool SetValueBox(std::int16_t xPct, std::int16_t yPct, int trace);
    bool SetBoxLabel(std::string_view text, std::int16_t color, int trace);

    void PaintBackground(platform::Canvas& dc);
    void PaintAxis(platform::Canvas& dc, std::int16_t decimals);
    void PaintTraces(platform::Canvas& dc, bool restart);

    // PaintAxis in its parts, in the order it paints them, for callers that
    // keep what does not move: the cursor line, the cursor's date with the
    // time labels, and per trace its legend label (colour and name), its
    // reading and its value box label. Labels stay while the layout does.
    void PaintCursorLine(platform::Canvas& dc);
    void PaintTimeTexts(platform::Canvas& dc);
    void PaintLegendLabel(platform::Canvas& dc, int trace);
    void PaintLegendReading(platform::Canvas& dc, int trace, std::int16_t decimals);
    void PaintBoxLabel(platform::Canvas& dc, int trace);
    // Whether PaintTraces from the first column paints over the cursor line.
    bool CursorLineCovered() const;
    // Adds the steps of the samples stored since the last paint of the
    // traces onto a canvas that still shows that paint: the same pixels as
    // PaintTraces from the first column, without repainting the older steps.
    void PaintNewSamples(platform::Canvas& dc);

    // The legend value text of a trace for a decimals code.
    std::string legendValueText(int trace, std::int16_t decimals) const;
    PixelPoint valueBoxPosition(int trace) const;

  private:
    void paintGrid(platform::Canvas& dc);
    void paintScaleLabels(platform::Canvas& dc);
    // Steps from index `from` on; riseOnly draws only the rise or drop at
    // the end of step `from`.
    void paintTrace(platform::Canvas& dc, int trace, int from, bool riseOnly = false);

    std::array<FractionPoint, kTraces> valueBoxFraction_{};
    std::array<bool, kTraces> valueBoxPlaced_{};
    std::array<std::string, kTraces> boxLabel_;
    std::array<std::int16_t, kTraces> boxLabelColor_{};
};

}  // namespace widgets
