#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "datalog/live_values.h"
#include "settings/settings_image.h"

namespace platform {
class Canvas;
}
namespace widgets {
class BarGauge;
class DialGauge;
class TrendChart;
}  // namespace widgets

namespace app {

// What one frame of the main window shows.
struct FrameInputs {
    const datalog::LiveRegisters* live = nullptr;
    const settings::SettingsImage* settingsImage = nullptr;
    bool zoomView = false;
    bool playbackActive = false;
    // During playback: puts the recorded sample at the slider position into
    // the live registers and moves the chart's cursor to it.
    std::function<void()> showPlaybackPosition;
    std::time_t calendarSeconds = 0;
};

// The main window's four dials, four bars and eight-trace strip chart,
// placed in whole percentages of the client area and painted into a canvas.
// Each frame without playback adds one point to every trace.
class MainDisplay {
  public:
    MainDisplay();
    ~MainDisplay();
    MainDisplay(const MainDisplay&) = delete;
    MainDisplay& operator=(const MainDisplay&) = delete;

    // One frame of the whole client area.
    void compose(platform::Canvas& canvas, int width, int height, const FrameInputs& inputs);
    // All traces empty, write position 0 (Connect, Play Back).
    void clearChart();
    widgets::TrendChart& chart();
    const widgets::BarGauge& bar(int index) const;    // 0 demand ... 3 position
    const widgets::DialGauge& dial(int index) const;  // 0 supply ... 3 PCD

    // The dial size, in percent, for a client area: min × 100 ÷ 1.5 ÷ max.
    static int dialSizeFor(int width, int height);

  private:
    struct Widgets;
    void resize(int width, int height);
    void paintGauges(platform::Canvas& canvas, const FrameInputs& inputs);
    void setFlowScale(const settings::SettingsImage& image);

    std::unique_ptr<Widgets> widgets_;
    int width_ = -1;
    int height_ = -1;
};

}  // namespace app
