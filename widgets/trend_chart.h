#pragma once

// The strip chart: up to eight traces drawn as step lines across a gridded
// plot, a red cursor line with its date and time, five clock-time labels, a
// 0 ... 100 scale on the right and a legend entry per trace. It fills from
// left to right and starts again, cleared, when the plot is full.
//
// Paint sequence per update: PaintBackground, PaintAxis, PaintTraces (which
// restores the saved background over the sample columns before drawing).
//
// Change markers: a marker is a short violet tick rising from the time axis
// at the column of the point that was newest when it was added, over the
// traces, with its label (in the text colour) in a row under the time
// labels. Where labels would
// overlap, the newer one is shown; every tick keeps its tooltip text.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounds_canvas.h"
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
    // Those parts split once more where one half mostly stays as it is while
    // the other changes: the cursor's date and the time labels; a legend's
    // value (or notice) and its units.
    void PaintCursorDate(platform::Canvas& dc);
    void PaintTimeLabels(platform::Canvas& dc);
    void PaintLegendValue(platform::Canvas& dc, int trace, std::int16_t decimals);
    void PaintLegendUnits(platform::Canvas& dc, int trace);
    void PaintBoxLabel(platform::Canvas& dc, int trace);
    // Whether PaintTraces from the first column paints over the cursor line.
    bool CursorLineCovered() const;
    // Adds the steps of the samples stored since the last paint of the
    // traces onto a canvas that still shows that paint: the same pixels as
    // PaintTraces from the first column, without repainting the older steps.
    void PaintNewSamples(platform::Canvas& dc);

    // A marker on the newest point's column. It goes with that column's
    // samples: Clear, and the chart starting again at the left, drop it.
    // Labels are cut to 20 characters; the tooltip is kept as given.
    void AddMarker(std::string_view label, std::string_view tooltip);
    const ChartMarkers& markers() const { return samples_.markers(); }
    // The marker labels, in the row under the time labels (PaintAxis paints
    // them too).
    void PaintMarkerLabels(platform::Canvas& dc);
    // The markers at a point of the canvas last painted on: on or near a
    // tick, or on a label as last painted. All of that column, newest first.
    std::vector<ChartMarker> markersAt(int x, int y) const;
    // Where the label row starts for a text height: under the time labels.
    int markerLabelTop(int textHeight) const;

    static constexpr int kTickLength = 12;
    static constexpr int kTickWidth = 2;

    // The legend value text of a trace for a decimals code.
    std::string legendValueText(int trace, std::int16_t decimals) const;
    using ChartBase::legendReadingText;
    // The value text, or the notice when the sample at the cursor has none.
    std::string legendReadingText(int trace, std::int16_t decimals) const {
        return legendReadingText(trace, legendValueText(trace, decimals));
    }
    PixelPoint valueBoxPosition(int trace) const;

  private:
    void paintGrid(platform::Canvas& dc);
    void paintScaleLabels(platform::Canvas& dc);
    // Steps from index `from` on; riseOnly draws only the rise or drop at
    // the end of step `from`.
    void paintTrace(platform::Canvas& dc, int trace, int from, bool riseOnly = false);
    // The ticks of the markers on columns `from` on.
    void paintMarkerTicks(platform::Canvas& dc, int from);

    struct ShownLabel {
        int column = 0;
        platform::PixelRect rect;
    };

    std::array<FractionPoint, kTraces> valueBoxFraction_{};
    std::array<bool, kTraces> valueBoxPlaced_{};
    std::array<std::string, kTraces> boxLabel_;
    std::array<std::int16_t, kTraces> boxLabelColor_{};
    std::vector<ShownLabel> shownLabels_;  // as last painted
};

}  // namespace widgets
