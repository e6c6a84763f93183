#pragma once

// The valve's response beside a settings form: the eight live traces of the
// last 60 seconds, in the main chart's colours and scales, with a change
// marker at each confirmed write. The tool that runs the form feeds it; the
// panel only shows. Named "liveTrend".
//
// The strip moves with time: every sample redraws the last 60 s from the
// left edge to the newest sample, and a marker moves with its sample until
// both are older than 60 s.

#include <QWidget>
#include <ctime>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datalog/live_values.h"
#include "settings/settings_image.h"

namespace platform {
class Canvas;
}
namespace widgets {
class TrendChart;
}

namespace dialogs {

class LiveTrendPanel : public QWidget {
  public:
    static constexpr int kSeconds = 60;
    // Samples kept at most (60 s at 20 replies a second).
    static constexpr std::size_t kMaxSamples = 1200;

    explicit LiveTrendPanel(QWidget* parent);
    ~LiveTrendPanel() override;

    // A live reply: its registers, the settings whose flow limits scale the
    // flow traces (as on the main chart), and its time. A time before the
    // newest sample's starts the trend again.
    void addSample(const datalog::LiveRegisters& live,
                   const settings::SettingsImage& flowScaleSource, std::time_t when);
    // A marker on the newest sample: a confirmed write labelled with the
    // parameter's short name, or the store command ("stored"). Before the
    // first sample it waits for it.
    void addMarker(const std::string& label, const std::string& tooltip);
    void clear();

    // The panel as it paints itself, into any canvas of that size.
    void paint(platform::Canvas& dc, int width, int height);
    // The tooltip at a point of the last paint; empty where there is none.
    std::string tooltipAt(int x, int y) const;
    const widgets::TrendChart& chart() const { return *chart_; }
    std::size_t samples() const { return points_.size(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    using Marker = std::pair<std::string, std::string>;  // label, tooltip
    struct Point {
        std::time_t when = 0;
        datalog::TraceValues traces{};
        std::vector<Marker> markers;
    };

    void layOut(int width, int height);
    void paintLegend(platform::Canvas& dc, int width);
    // Puts the kept samples into the chart, as many as its columns hold.
    void refill();

    std::unique_ptr<widgets::TrendChart> chart_;
    std::deque<Point> points_;
    std::vector<Marker> waiting_;  // added before any sample
    int width_ = -1;
    int height_ = -1;
    int legendTop_ = 0;
    bool stale_ = true;  // the chart does not show points_ yet
};

}  // namespace dialogs
