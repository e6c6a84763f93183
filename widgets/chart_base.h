#pragma once

// What the strip chart and the schedule chart share: the plot layout, the
// legend positions, the per-trace ranges, names and colours, the sample
// store with its write position and cursor, the frame with the legend boxes,
// the saved plot background and its restoration, the cursor line and the
// legend entries. Each chart adds its own grid, labels and trace drawing.

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "widgets/chart_layout.h"
#include "widgets/chart_samples.h"
#include "widgets/client_size.h"

namespace widgets {

// The notices a legend shows for samples below range, above range and with
// no data.
using RangeNotices = std::array<std::string_view, 3>;

class ChartBase {
  public:
    static constexpr int kTraces = ChartSamples::kTraces;
    static constexpr std::size_t kMaxName = 20;
    static constexpr std::size_t kMaxUnits = 15;

    virtual ~ChartBase();
    ChartBase(const ChartBase&) = delete;
    ChartBase& operator=(const ChartBase&) = delete;

    // Layout, by whole percentages of the client area.
    bool SetSize(std::int16_t widthPct, std::int16_t heightPct);
    bool SetPosition(std::int16_t leftPct, std::int16_t topPct);
    bool Resize(PackedSize size);
    // Places the legend entry of a trace (0 ... 7; other indices refused).
    // A trace whose entry was never placed stays hidden: no legend, no line.
    // The flag is kept with it; what it means is the chart's own business.
    bool SetLegend(std::int16_t xPct, std::int16_t yPct, int trace, std::uint8_t flag);
    // With the legend entries off, placed traces are still drawn but neither
    // their legend boxes nor their entries: the caller shows the readings
    // its own way (legendReadingText).
    void ShowLegends(bool shown) { legendsShown_ = shown; }

    // Per trace (0 ... 7; other indices refused).
    bool SetTraceScale(double min, double max, int trace, std::int16_t color);
    // Names and units longer than 20 and 15 characters are cut.
    bool SetTraceName(std::string_view name, std::string_view units, int trace);
    void SetTextColor(std::int16_t color) { textColor_ = color; }
    void SetValueColor(std::int16_t color) { valueColor_ = color; }

    // Scales the value onto the 0 ... 10000 sample scale and stores it at the
    // write position.
    bool SetSample(double value, int trace);
    void StampTime();
    // Stamps the write position with the given time (a recorded sample's).
    void StampTimeAt(std::time_t time);
    void Advance();
    void AdvanceWithTime(std::time_t time);
    bool SetCursor(int index);
    int WindowLength() const { return samples_.window(); }
    void Clear();

    // Where StampTime takes the time from (the system clock by default).
    void SetClock(std::function<std::time_t()> clock);

    const PlotGeometry& plot() const { return plot_; }
    const ChartSamples& samples() const { return samples_; }
    PixelPoint legendPosition(int trace) const;
    // The value shown in a trace's legend: the sample at the cursor mapped
    // back onto the trace's range.
    double legendValue(int trace) const;
    // What the legend entry says after the name: the value text given, or
    // the notice for a sample out of range or missing at the cursor.
    std::string legendReadingText(int trace, const std::string& valueText) const;
    int boxWidth() const { return boxWidth_; }
    int boxHeight() const { return boxHeight_; }

  protected:
    ChartBase(const RangeNotices& notices, bool numberedNames);

    PackedSize clientSize() const { return size_; }
    std::int16_t textColorIndex() const { return textColor_; }
    bool isVisible(int trace) const { return legendPosition(trace).x > 0; }
    bool legendsShown() const { return legendsShown_; }
    std::uint8_t legendFlag(int trace) const { return legendFlag_[index(trace)]; }
    platform::Color traceColor(int trace) const;
    static std::size_t index(int trace) { return static_cast<std::size_t>(trace); }
    static bool isTrace(int trace) { return trace >= 0 && trace < kTraces; }

    // The black pen, the plot brush, the frame and the legend boxes of the
    // full paint; the box size comes from the canvas's text metrics.
    void paintFrame(platform::Canvas& dc, const platform::Brush& plotBrush);
    // Boxes of entries that were never placed are not drawn.
    void paintLegendBox(platform::Canvas& dc, PixelPoint at, bool placed);
    // Copies the plot rectangle of dc, as drawn so far, into the chart's own
    // memory surface.
    void saveBackground(platform::Canvas& dc);
    // Restores the saved background over the sample columns from drawnUpTo
    // to the write position (plus a few pixels for the cursor), inside the
    // frame; with restart, from the first column.
    void restoreBackground(platform::Canvas& dc, bool restart);
    void paintCursorLine(platform::Canvas& dc, platform::Color color);
    void paintCursorDate(platform::Canvas& dc);
    void paintTimeLabels(platform::Canvas& dc);

    enum class LegendMarker { Line, Dot };
    // Colour sample, name, and the value with units or the range notice.
    void paintLegendEntry(platform::Canvas& dc, int trace, LegendMarker marker,
                          const std::string& valueText, int unitsGap);
    // The entry in two halves: the label (colour sample and name) stays while
    // the layout does; the reading (value and units, or the notice) changes
    // with the samples.
    void paintLegendLabel(platform::Canvas& dc, int trace, LegendMarker marker);
    void paintLegendReading(platform::Canvas& dc, int trace, const std::string& valueText,
                            int unitsGap);
    // The reading in its two parts: the value (or the notice) and the units,
    // which show only beside a value.
    void paintLegendValue(platform::Canvas& dc, int trace, const std::string& valueText);
    void paintLegendUnits(platform::Canvas& dc, int trace, int unitsGap);
    // Whether restoring the background over the samples from the first
    // column (a full paint of the traces) paints over the cursor line.
    bool cursorLineCoveredByRestore() const;

    ChartSamples samples_;

  private:
    void relayout();

    PackedSize size_ = 0;
    PlotFractions fractions_;
    PlotGeometry plot_;
    std::array<FractionPoint, kTraces> legendFraction_{};
    std::array<bool, kTraces> legendPlaced_{};
    std::array<PixelPoint, kTraces> legendPos_{};
    std::array<std::uint8_t, kTraces> legendFlag_{};
    std::int16_t textColor_ = 10;
    std::int16_t valueColor_ = 10;
    std::array<std::string, kTraces> traceName_;
    std::array<std::string, kTraces> traceUnits_;
    std::array<double, kTraces> traceMin_{};
    std::array<double, kTraces> traceMax_{};
    std::array<std::int16_t, kTraces> traceColor_{};
    RangeNotices notices_;
    bool legendsShown_ = true;
    int boxHeight_ = 0;
    int boxWidth_ = 0;
    std::unique_ptr<platform::Canvas> background_;
    int backgroundWidth_ = 0;
    int backgroundHeight_ = 0;
    std::function<std::time_t()> clock_;
};

}  // namespace widgets
