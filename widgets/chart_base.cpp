/*
 * Holds and paints what the charts share. Each layout setter stores percentages or the client size
 * and then calls relayout, which recomputes the plot, resizes the sample window and turns legend
 * fractions into pixels. Samples go in through SetSample, scaled onto the store's 0 ... 10000
 * scale, and are stamped and advanced through the ChartSamples member. A full paint runs
 * paintFrame first, because it sets the box size that the legend boxes and the units offset use.
 * saveBackground must have run before restoreBackground can copy the saved pixels back over
 * redrawn columns.
 */
#include "widgets/chart_base.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/canvas_selection.h"
#include "widgets/number_text.h"
#include "widgets/palette.h"
#include "widgets/scaling.h"

namespace widgets {

using platform::ScopedPen;
using platform::TA_BOTTOM;
using platform::TA_CENTER;
using platform::TA_LEFT;
using platform::TA_TOP;

namespace {

// Picks between the date-and-time text drawn above the cursor and the clock-only text of the
// labels under the plot.
enum class TimeText { DateAndTime, Clock };

// Uses the reentrant localtime_r and gives an empty string when the time can't be converted.
// strftime returns 0 when the text doesn't fit kTextBufferSize, so that case also gives an empty
// string rather than a partial buffer.
std::string localTimeText(std::time_t time, TimeText kind) {
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return {};
    }
    std::array<char, kTextBufferSize> buffer{};
    const std::size_t length =
        kind == TimeText::DateAndTime
            ? std::strftime(buffer.data(), buffer.size(), "%m-%d-%Y %H:%M:%S", &local)
            : std::strftime(buffer.data(), buffer.size(), "%H:%M:%S", &local);
    return std::string(buffer.data(), length);
}

}  // namespace

ChartBase::ChartBase(const RangeNotices& notices, bool numberedNames)
    : notices_(notices), clock_([] { return std::time(nullptr); }) {
    for (int k = 0; k < kTraces; ++k) {
        legendPos_[index(k)] = PixelPoint{-1, -1};
        traceColor_[index(k)] = kBlue;
        if (numberedNames) {
            traceName_[index(k)] = "Line " + std::to_string(k);
        }
    }
}

ChartBase::~ChartBase() = default;

// Each layout setter calls relayout itself, so calls can come in any order and the last state
// always holds.
bool ChartBase::SetSize(std::int16_t widthPct, std::int16_t heightPct) {
    fractions_.width = fractionFromPercent(widthPct);
    fractions_.height = fractionFromPercent(heightPct);
    relayout();
    return true;
}

bool ChartBase::SetPosition(std::int16_t leftPct, std::int16_t topPct) {
    fractions_.left = fractionFromPercent(leftPct);
    fractions_.top = fractionFromPercent(topPct);
    relayout();
    return true;
}

// Every fraction is taken of this client size, so a window resize must come here to keep the plot
// and the legends in place.
bool ChartBase::Resize(PackedSize size) {
    size_ = size;
    relayout();
    return true;
}

// Marking the entry placed is what makes the trace visible: relayout then gives it pixel
// coordinates instead of (-1, -1), and isVisible tests x > 0.
bool ChartBase::SetLegend(std::int16_t xPct, std::int16_t yPct, int trace, std::uint8_t flag) {
    if (!isTrace(trace)) {
        return false;
    }
    legendFraction_[index(trace)] =
        FractionPoint{fractionFromPercent(xPct), fractionFromPercent(yPct)};
    legendFlag_[index(trace)] = flag;
    legendPlaced_[index(trace)] = true;
    relayout();
    return true;
}

// The sample window follows the new plot width, and setWindow grows the store so the write
// position can reach the new last index. Unplaced legends are reset to (-1, -1) on every call, so
// they stay hidden.
void ChartBase::relayout() {
    plot_ = layoutPlot(size_, fractions_);
    samples_.setWindow(plot_.window);
    for (std::size_t k = 0; k < legendPos_.size(); ++k) {
        legendPos_[k] =
            legendPlaced_[k] ? placeByFractions(size_, legendFraction_[k]) : PixelPoint{-1, -1};
    }
}

// Stored samples keep the scale they were written with, but legendValue maps them back through the
// current range, so a new range changes the readings of old samples too.
bool ChartBase::SetTraceScale(double min, double max, int trace, std::int16_t color) {
    if (!isTrace(trace)) {
        return false;
    }
    traceMin_[index(trace)] = min;
    traceMax_[index(trace)] = max;
    traceColor_[index(trace)] = color;
    return true;
}

// substr keeps at most kMaxName and kMaxUnits characters; shorter text passes unchanged.
bool ChartBase::SetTraceName(std::string_view name, std::string_view units, int trace) {
    if (!isTrace(trace)) {
        return false;
    }
    traceName_[index(trace)] = name.substr(0, kMaxName);
    traceUnits_[index(trace)] = units.substr(0, kMaxUnits);
    return true;
}

// The argument order pairs traceMin with kEmpty (10000) and traceMax with 0, matching the store's
// scale. store then marks values beyond either end as out of range.
bool ChartBase::SetSample(double value, int trace) {
    if (!isTrace(trace)) {
        return false;
    }
    return samples_.store(trace, MapLinear(traceMin_[index(trace)], traceMax_[index(trace)],
                                           ChartSamples::kEmpty, 0, value));
}

// stamp ignores the time when the write position lies outside the store's capacity.
void ChartBase::StampTime() {
    samples_.stamp(clock_());
}

void ChartBase::StampTimeAt(std::time_t time) {
    samples_.stamp(time);
}

void ChartBase::Advance() {
    samples_.advance();
}

// Stamps before advancing, so the time labels the column just written, not the next one.
void ChartBase::AdvanceWithTime(std::time_t time) {
    samples_.stamp(time);
    samples_.advance();
}

bool ChartBase::SetCursor(int index) {
    return samples_.setCursor(index);
}

void ChartBase::Clear() {
    samples_.clear();
}

void ChartBase::SetClock(std::function<std::time_t()> clock) {
    clock_ = std::move(clock);
}

// A bad index gives the same (-1, -1) as an unplaced legend, so isVisible treats both as hidden.
PixelPoint ChartBase::legendPosition(int trace) const {
    return isTrace(trace) ? legendPos_[index(trace)] : PixelPoint{-1, -1};
}

// The inverse pairing of SetSample: sample 0 gives traceMax and 10000 gives traceMin. With a range
// of 0 ... 100, a stored 2500 reads back as 75.
double ChartBase::legendValue(int trace) const {
    if (!isTrace(trace)) {
        return 0;
    }
    return MapLinear(0, ChartSamples::kEmpty, traceMax_[index(trace)], traceMin_[index(trace)],
                     samples_.sample(trace, samples_.cursor()));
}

// Statuses 1 ... 3 pick notices 0 ... 2, in RangeNotices' order of below range, above range and no
// data. Valid (0) never reaches the subtraction.
std::string ChartBase::legendReadingText(int trace, const std::string& valueText) const {
    const SampleStatus status = samples_.status(trace, samples_.cursor());
    return status == SampleStatus::Valid
               ? valueText
               : std::string(notices_[static_cast<std::size_t>(status) - 1]);
}

platform::Color ChartBase::traceColor(int trace) const {
    return PaletteColor(traceColor_[index(trace)]);
}

// The box size comes from the font. A height of 16 and an average width of 7 give boxes 20 high
// (16 × 1.3 = 20.8, truncated) and 140 wide. The pen and brush stay selected for the legend boxes,
// and the frame reaches one pixel past the plot's right and bottom.
void ChartBase::paintFrame(platform::Canvas& dc, const platform::Brush& plotBrush) {
    dc.SelectPen(platform::blackPen());
    dc.SelectBrush(plotBrush);
    const platform::TextMetrics metrics = dc.GetTextMetrics();
    boxHeight_ = truncateToInt(metrics.tmHeight * 1.3);
    boxWidth_ = metrics.tmAveCharWidth * 20;
    dc.Rectangle(plot_.left, plot_.top, plot_.right + 1, plot_.bottom + 1);
    for (std::size_t k = 0; k < legendPos_.size(); ++k) {
        paintLegendBox(dc, legendPos_[k], legendPlaced_[k]);
    }
}

// The box starts 10 pixels left of the point and spans boxHeight_ above and below it, shifted up
// by 10. With a box 20 high it runs from y - 30 to y + 10, around the name drawn at y - 10 and the
// reading at y + 5.
void ChartBase::paintLegendBox(platform::Canvas& dc, PixelPoint at, bool placed) {
    if (!placed || !legendsShown_) {
        return;
    }
    dc.Rectangle(at.x - 10, at.y - boxHeight_ - 10, at.x + boxWidth_, at.y + boxHeight_ - 10);
}

// Negative plot sizes clamp to 0. When the size changed, or the copy into the old surface fails, a
// new surface of the plot's size is made, filled, and its size recorded for restoreBackground.
void ChartBase::saveBackground(platform::Canvas& dc) {
    const int width = std::max(0, plot_.width());
    const int height = std::max(0, plot_.height());
    // The previous surface is reused while the plot keeps its size and the
    // surface can take the canvas's pixels.
    const bool reusable =
        background_ != nullptr && width == backgroundWidth_ && height == backgroundHeight_;
    if (reusable && background_->BitBlt(0, 0, width, height, dc, plot_.left, plot_.top)) {
        return;
    }
    background_ = dc.CreateCompatibleCanvas(width, height);
    backgroundWidth_ = width;
    backgroundHeight_ = height;
    background_->BitBlt(0, 0, width, height, dc, plot_.left, plot_.top);
}

// Take step 1, drawnUpTo 100 and count 120. Then from is 101 and width is 25: 20 columns plus 5
// pixels for the cursor, limited so the copy never runs past the saved surface. With restart,
// drawnUpTo is 0 first, so everything from column 1 is restored.
void ChartBase::restoreBackground(platform::Canvas& dc, bool restart) {
    if (restart) {
        samples_.setDrawnUpTo(0);
    }
    if (background_ == nullptr) {
        return;
    }
    const int d = plot_.step();
    const int from = d * samples_.drawnUpTo() + 1;  // column 0 is the frame
    const int width =
        std::min(d * (samples_.count() - samples_.drawnUpTo()) + 5, backgroundWidth_ - from);
    // Nothing is copied once the drawn columns lie past the saved width, or the surface has no
    // height.
    if (width <= 0 || backgroundHeight_ <= 0) {
        return;
    }
    dc.BitBlt(plot_.left + from, plot_.top, width, backgroundHeight_, *background_, from, 0);
}

// At step 2, cursor 40 is drawn at plot.left + 80.
void ChartBase::paintCursorLine(platform::Canvas& dc, platform::Color color) {
    ScopedPen pen(dc, platform::solidPen(1, color));
    const int x = plot_.left + plot_.step() * samples_.cursor();
    dc.MoveTo(x, plot_.top);
    dc.LineTo(x, plot_.bottom);
}

void ChartBase::paintCursorDate(platform::Canvas& dc) {
    dc.SetTextColor(PaletteColor(textColor_));
    dc.SetBkMode(platform::BkMode::Transparent);
    const int count = samples_.count();
    const std::time_t shown = samples_.timestamp(samples_.cursor());
    // Only once two samples have times, and never a date for an unstamped index.
    if (count < 2 || samples_.timestamp(count - 2) == 0 || shown == 0) {
        return;
    }
    // Centred on the cursor and bottom-aligned on the plot's top edge, so the date sits just above
    // the frame.
    dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
    dc.TextOut(plot_.left + plot_.step() * samples_.cursor(), plot_.top,
               localTimeText(shown, TimeText::DateAndTime));
}

// Draws five labels, at 0, ¼, ½, ¾ and the full width, each with the time of the sample index
// under that x. With width 600 and step 2, i = 2 reads index 2 × 150 / 2 = 150 and draws at left +
// 300. Unstamped indices (time 0) leave a gap.
void ChartBase::paintTimeLabels(platform::Canvas& dc) {
    const int d = plot_.step();
    const int width = plot_.width();
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.SetTextColor(PaletteColor(textColor_));
    for (int i = 0; i <= 4; ++i) {
        const int k = i * (width / 4) / d;
        const std::time_t time = samples_.timestamp(k);
        if (time != 0) {
            dc.TextOut(truncateToInt(width * (i * 0.25)) + plot_.left, plot_.bottom + 2,
                       localTimeText(time, TimeText::Clock));
        }
    }
}

void ChartBase::paintLegendEntry(platform::Canvas& dc, int trace, LegendMarker marker,
                                 const std::string& valueText, int unitsGap) {
    paintLegendLabel(dc, trace, marker);
    paintLegendReading(dc, trace, valueText, unitsGap);
}

// The colour sample starts at the legend point: a 35-pixel line, or a dot near its start. The name
// is drawn in black, bottom-aligned 10 pixels above it.
void ChartBase::paintLegendLabel(platform::Canvas& dc, int trace, LegendMarker marker) {
    const PixelPoint at = legendPos_[index(trace)];
    if (marker == LegendMarker::Dot) {
        // A short stroke of a wide pen shows as a dot.
        ScopedPen pen(dc, platform::solidPen(7, traceColor(trace)));
        dc.MoveTo(at.x + 1, at.y);
        dc.LineTo(at.x + 2, at.y + 1);
    } else {
        ScopedPen pen(dc, platform::solidPen(4, traceColor(trace)));
        dc.MoveTo(at.x, at.y);
        dc.LineTo(at.x + 35, at.y);
    }
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.SetTextColor(PaletteColor(kBlack));
    dc.TextOut(at.x, at.y - 10, traceName_[index(trace)]);
}

void ChartBase::paintLegendReading(platform::Canvas& dc, int trace, const std::string& valueText,
                                   int unitsGap) {
    paintLegendValue(dc, trace, valueText);
    paintLegendUnits(dc, trace, unitsGap);
}

// Notices are drawn in red from x + 39 and values in the value colour from x + 41, both
// bottom-aligned 5 pixels below the colour sample. The status-to-notice index works as in
// legendReadingText.
void ChartBase::paintLegendValue(platform::Canvas& dc, int trace, const std::string& valueText) {
    const PixelPoint at = legendPos_[index(trace)];
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    const SampleStatus status = samples_.status(trace, samples_.cursor());
    if (status != SampleStatus::Valid) {
        dc.SetTextColor(PaletteColor(kRed));
        dc.TextOut(at.x + 39, at.y + 5, notices_[static_cast<std::size_t>(status) - 1]);
        return;
    }
    dc.SetTextColor(PaletteColor(valueColor_));
    dc.TextOut(at.x + 41, at.y + 5, valueText);
}

// Units start after the 35-pixel colour sample, plus 30% of the box width, plus the caller's gap.
// With a 140-pixel box and a gap of 0, that is x + 77.
void ChartBase::paintLegendUnits(platform::Canvas& dc, int trace, int unitsGap) {
    if (samples_.status(trace, samples_.cursor()) != SampleStatus::Valid) {
        return;
    }
    const PixelPoint at = legendPos_[index(trace)];
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.SetTextColor(PaletteColor(kBlack));
    dc.TextOut(at.x + 35 + truncateToInt(boxWidth_ * 0.3) + unitsGap, at.y + 5,
               traceUnits_[index(trace)]);
}

// Mirrors restoreBackground with drawnUpTo at 0: the restored span runs from x 1 up to, but not
// including, 1 + min(step × count + 5, savedWidth - 1). With step 1, count 50 and a 600-wide
// surface, the end is 56, so a cursor at 30 is covered. A cursor at x 0 lies on the frame and is
// never covered.
bool ChartBase::cursorLineCoveredByRestore() const {
    const int d = plot_.step();
    const int x = d * samples_.cursor();  // from the plot's left edge
    const int restoredEnd = 1 + std::min(d * samples_.count() + 5, backgroundWidth_ - 1);
    return background_ != nullptr && backgroundHeight_ > 0 && x >= 1 && x < restoredEnd;
}

}  // namespace widgets
