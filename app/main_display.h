#pragma once

#include <functional>
#include <memory>

#include "datalog/live_values.h"
#include "settings/settings_image.h"

namespace platform {
class Canvas;
}

namespace app {

// What one frame of the main window shows.
struct FrameInputs {
    const datalog::LiveRegisters* live = nullptr;
    const settings::SettingsImage* settingsImage = nullptr;
    bool zoomView = false;
    bool playbackActive = false;
    std::int64_t calendarSeconds = 0;
};

// The main window's gauges, bars and strip chart, laid out on the client
// area and painted into a canvas. Each frame without playback adds one point
// to every trace.
class MainDisplay {
  public:
    MainDisplay();
    ~MainDisplay();

    void compose(platform::Canvas& canvas, int width, int height, const FrameInputs& inputs);
    void clearChart();

  private:
    struct Widgets;
    std::unique_ptr<Widgets> widgets_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace app
