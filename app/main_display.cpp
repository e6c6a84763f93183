#include "app/main_display.h"

#include <cstdio>

#include "platform/canvas.h"

namespace app {

struct MainDisplay::Widgets {};

MainDisplay::MainDisplay() : widgets_(std::make_unique<Widgets>()) {}

MainDisplay::~MainDisplay() = default;

void MainDisplay::compose(platform::Canvas& canvas, int width, int height,
                          const FrameInputs& inputs) {
    width_ = width;
    height_ = height;
    canvas.SelectBrush(platform::solidBrush(platform::rgb(0, 128, 128)));
    canvas.PatBlt(0, 0, width, height);
    char text[64];
    std::snprintf(text, sizeof text, "Selected Accel Slope : %d",
                  (*inputs.live)[datalog::reg::kSelectedSlope]);
    canvas.SetTextAlign(platform::TA_BOTTOM);
    canvas.TextOut(static_cast<int>(width - width / 6.5), static_cast<int>(height / 2.5), text);
}

void MainDisplay::clearChart() {}

}  // namespace app
