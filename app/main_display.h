#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datalog/live_values.h"
#include "settings/settings_image.h"
#include "widgets/layered_frame.h"
#include "widgets/trend_chart_growth.h"

namespace platform {
class Canvas;
}
namespace widgets {
class BarGauge;
class DialGauge;
class TrendChart;
}  // namespace widgets

namespace app {

using FrameChange = widgets::FrameChange;

// What one frame of the main window shows: a snapshot taken when the frame
// starts, so every reading of the frame comes from one copy of the live
// registers and nothing that paints changes what is shown.
struct FrameInputs {
    datalog::LiveRegisters live{};
    settings::SettingsImage settingsImage{};
    bool zoomView = false;
    bool playbackActive = false;
    std::time_t calendarSeconds = 0;
    // The canvas still shows the last frame this display composed on it, so
    // only what changed since needs painting.
    bool keptFrame = false;
};

// The main window's instrument panel: four dials, four bars and an
// eight-trace strip chart, placed in whole percentages of the client area
// and painted into a canvas as a layered frame.
//
// A reply adds one point to every trace (addLivePoint); painting adds none.
//
// Live, on a kept frame, a repaint paints only what moves: the readings of
// bars and dials, the legend readings and times, the selected slope and the
// newest steps of the traces (with the ticks of change markers on them),
// over a kept copy of everything else (dial faces, bar frames, the chart's
// background and labels) that is drawn once per size, view and flow scale.
// Marker labels are repainted when the markers change.
class MainDisplay {
  public:
    MainDisplay();
    ~MainDisplay();
    MainDisplay(const MainDisplay&) = delete;
    MainDisplay& operator=(const MainDisplay&) = delete;

    // One frame of the client area.
    FrameChange compose(platform::Canvas& canvas, int width, int height, const FrameInputs& inputs);
    // A reply's live values as the chart's newest point, stamped with the
    // reply's time; the point before it is then complete and gets drawn.
    void addLivePoint(const datalog::LiveRegisters& live, const settings::SettingsImage& image,
                      std::time_t calendarSeconds);
    // A change marker on the chart's newest point: a confirmed write, or the
    // store command ("stored"). It scrolls and leaves with that point.
    void addChangeMarker(std::string_view label, std::string_view tooltip);
    // The tooltip of the markers at a point of the last frame; empty when
    // there is none.
    std::string markerTooltipAt(int x, int y) const;
    // All traces empty, write position 0 (Connect, Play Back).
    void clearChart();
    widgets::TrendChart& chart();
    const widgets::BarGauge& bar(int index) const;    // 0 demand ... 3 position
    const widgets::DialGauge& dial(int index) const;  // 0 supply ... 3 PCD

    // How many composes painted only what moved.
    int repaintsInPlace() const { return frame_.repaintsInPlace(); }

    // The dial size, in percent, for a client area: min × 100 ÷ 1.5 ÷ max.
    static int dialSizeFor(int width, int height);

  private:
    struct Widgets;

    void resize(int width, int height);
    void prepare(int width, int height, const FrameInputs& inputs);
    void setFlowScale(const settings::SettingsImage& image);
    void setFlowTraceScales(const settings::SettingsImage& image);
    std::vector<widgets::FrameStep> frameSteps(const datalog::LiveRegisters& shown, bool zoomView,
                                               int width, int height);
    // What the kept still parts depend on besides the size.
    widgets::LayeredFrame::StillKey stillKey(bool zoomView) const;

    std::unique_ptr<Widgets> widgets_;
    int width_ = -1;
    int height_ = -1;
    bool pointPending_ = false;
    widgets::LayeredFrame frame_;
    std::unique_ptr<widgets::TrendChartGrowth> growth_;
};

}  // namespace app
