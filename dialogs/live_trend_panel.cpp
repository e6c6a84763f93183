#include "dialogs/live_trend_panel.h"

#include <QHelpEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "platform/canvas_painter.h"
#include "platform/canvas_selection.h"
#include "widgets/client_size.h"
#include "widgets/live_traces.h"
#include "widgets/palette.h"
#include "widgets/trend_chart.h"

namespace dialogs {

namespace {

// The readings print with two decimals, as the main chart's legend does.
constexpr std::int16_t kChartDecimals = 2;

// Pixel sizes of the layout, for the system font the canvas starts with.
constexpr int kMargin = 8;
constexpr int kLeftOfPlot = 30;   // half the first time label
constexpr int kAbovePlot = 20;    // the newest sample's date
constexpr int kBelowPlot = 40;    // time labels, then marker labels
constexpr int kScaleLabels = 30;  // 0 ... 100 right of the plot
constexpr int kLegendRows = 4;
constexpr int kLegendRow = 18;

// Whole percentages of a side, rounded up for a position and down for a
// size, so that the pixels asked for are inside what the chart gets.
std::int16_t percentUp(int pixels, int side) {
    return static_cast<std::int16_t>(side <= 0 ? 0 : (std::max(0, pixels) * 100 + side - 1) / side);
}
std::int16_t percentDown(int pixels, int side) {
    return static_cast<std::int16_t>(side <= 0 ? 0 : std::max(0, pixels) * 100 / side);
}

}  // namespace

LiveTrendPanel::LiveTrendPanel(QWidget* parent)
    : QWidget(parent), chart_(std::make_unique<widgets::TrendChart>()) {
    setObjectName("liveTrend");
    setAttribute(Qt::WA_OpaquePaintEvent);
    widgets::applyLiveTraces(*chart_);
}

LiveTrendPanel::~LiveTrendPanel() = default;

QSize LiveTrendPanel::sizeHint() const {
    return minimumSizeHint();
}

// Room for 300 columns (60 s at five samples a second) and the legend.
QSize LiveTrendPanel::minimumSizeHint() const {
    return {480, 240};
}

void LiveTrendPanel::addSample(const datalog::LiveRegisters& live,
                               const settings::SettingsImage& flowScaleSource, std::time_t when) {
    if (!points_.empty() && when < points_.back().when) {
        points_.clear();  // the clock went back: a new strip
    }
    widgets::applyFlowTraceScale(*chart_, flowScaleSource[settings::kMinFlowWord],
                                 flowScaleSource[settings::kMaxFlowWord]);
    Point point{when, datalog::liveTraceValues(live), std::move(waiting_)};
    waiting_.clear();
    points_.push_back(std::move(point));
    while (points_.size() > kMaxSamples || points_.front().when <= when - kSeconds) {
        points_.pop_front();
    }
    stale_ = true;
    update();
}

void LiveTrendPanel::addMarker(const std::string& label, const std::string& tooltip) {
    if (points_.empty()) {
        waiting_.emplace_back(label, tooltip);
        return;
    }
    points_.back().markers.emplace_back(label, tooltip);
    stale_ = true;
    update();
}

void LiveTrendPanel::clear() {
    points_.clear();
    waiting_.clear();
    stale_ = true;
    update();
}

// The plot over the whole width, its legend under it in two columns of
// four: name, reading and units of each trace, in the traces' order on the
// main window.
void LiveTrendPanel::layOut(int width, int height) {
    widgets::TrendChart& chart = *chart_;
    const int plotBottom = height - kBelowPlot - kLegendRows * kLegendRow;
    chart.SetPosition(percentUp(kLeftOfPlot, width), percentUp(kAbovePlot, height));
    chart.SetSize(percentDown(width - kLeftOfPlot - kMargin - kScaleLabels, width),
                  percentDown(plotBottom - kAbovePlot, height));
    chart.ShowLegends(false);
    for (const widgets::LiveTraceSetup& setup : widgets::kLiveTraces) {
        chart.SetLegend(50, 50, setup.trace, 1);  // placed, so the trace is drawn
    }
    chart.Resize(widgets::packClientSize(width, height));
    legendTop_ = std::max(0, plotBottom) + kBelowPlot;
}

// Each entry: a stroke of the trace's colour, the name, the reading right
// aligned after the longest name, and the units; in a regular condensed
// face a little smaller than the chart's, so two columns fit the panel.
void LiveTrendPanel::paintLegend(platform::Canvas& dc, int width) {
    const widgets::TrendChart& chart = *chart_;
    const platform::FontSpec previous = dc.SelectFont(platform::FontSpec{"System", 14, 400, 0x22});
    int nameWidth = 0;
    for (const widgets::LiveTraceSetup& setup : widgets::kLiveTraces) {
        nameWidth = std::max(nameWidth, dc.GetTextExtent(setup.name).cx);
    }
    int readingWidth = 0;
    for (const char* widest : {"-0000.00", "UnderRange", "Over Range", "No Data"}) {
        readingWidth = std::max(readingWidth, dc.GetTextExtent(widest).cx);
    }
    const int valueRight = 18 + nameWidth + 6 + readingWidth;
    const int column = std::max(0, width - 2 * kMargin) / 2;
    dc.SetBkMode(platform::BkMode::Transparent);
    for (std::size_t i = 0; i < widgets::kLiveTraces.size(); ++i) {
        const widgets::LiveTraceSetup& setup = widgets::kLiveTraces[i];
        const int x = kMargin + static_cast<int>(i) / kLegendRows * column;
        const int y = legendTop_ + static_cast<int>(i) % kLegendRows * kLegendRow;
        {
            platform::ScopedPen pen(dc, platform::solidPen(3, widgets::PaletteColor(setup.color)));
            dc.MoveTo(x, y + kLegendRow / 2);
            dc.LineTo(x + 12, y + kLegendRow / 2);
        }
        dc.SetTextColor(widgets::PaletteColor(widgets::kBlack));
        dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
        dc.TextOut(x + 18, y, setup.name);
        const bool valid = chart.samples().status(setup.trace, chart.samples().cursor()) ==
                           widgets::SampleStatus::Valid;
        dc.SetTextColor(widgets::PaletteColor(valid ? widgets::kBlack : widgets::kRed));
        dc.SetTextAlign(platform::TA_RIGHT | platform::TA_TOP);
        dc.TextOut(x + valueRight, y, chart.legendReadingText(setup.trace, kChartDecimals));
        if (valid) {
            dc.SetTextColor(widgets::PaletteColor(widgets::kBlack));
            dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
            dc.TextOut(x + valueRight + 4, y, setup.units);
        }
    }
    dc.SelectFont(previous);
}

// The newest sample is always shown; when more samples are kept than the
// chart has columns, every n-th one back from it is, and the markers of
// the others go on the next shown sample.
void LiveTrendPanel::refill() {
    widgets::TrendChart& chart = *chart_;
    chart.Clear();
    const std::size_t n = points_.size();
    const std::size_t columns = static_cast<std::size_t>(std::max(0, chart.WindowLength())) + 1;
    const std::size_t stride = std::max<std::size_t>(1, (n + columns - 1) / columns);
    std::vector<const Marker*> carried;
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        const Point& point = points_[i];
        for (const Marker& marker : point.markers) {
            carried.push_back(&marker);
        }
        if ((n - 1 - i) % stride != 0) {
            continue;
        }
        if (!first) {
            chart.Advance();
        }
        first = false;
        for (int trace = 0; trace < datalog::kTraceCount; ++trace) {
            chart.SetSample(point.traces[static_cast<std::size_t>(trace)], trace);
        }
        chart.StampTimeAt(point.when);
        for (const Marker* marker : carried) {
            chart.AddMarker(marker->first, marker->second);
        }
        carried.clear();
    }
    stale_ = false;
}

void LiveTrendPanel::paint(platform::Canvas& dc, int width, int height) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        layOut(width, height);
        stale_ = true;  // the number of columns may have changed
    }
    if (stale_) {
        refill();
    }
    const QColor back = palette().color(QPalette::Window);
    dc.SelectBrush(platform::solidBrush(platform::rgb(back.red(), back.green(), back.blue())));
    dc.PatBlt(0, 0, width, height);
    widgets::TrendChart& chart = *chart_;
    chart.PaintBackground(dc);
    chart.PaintTraces(dc, true);
    // The cursor line of a live strip sits on the newest sample, at its
    // right end; drawn after the traces it stays visible.
    chart.PaintAxis(dc, kChartDecimals);
    paintLegend(dc, width);
}

std::string LiveTrendPanel::tooltipAt(int x, int y) const {
    return widgets::markerTooltip(chart_->markersAt(x, y));
}

void LiveTrendPanel::paintEvent(QPaintEvent*) {
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    {
        platform::PainterCanvas dc(image);
        paint(dc, width(), height());
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

bool LiveTrendPanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::string text = tooltipAt(help->pos().x(), help->pos().y());
        if (text.empty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace dialogs
