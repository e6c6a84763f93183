#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "app/main_display.h"

namespace platform {
class Canvas;
}

namespace app {

// The main window's client area. Frames are composed off-screen and shown
// from there, so the 200 ms updates never flicker; the area is never erased
// before a paint.
//
// The image keeps the last frame between paints: the composer can ask
// whether it is composing on it and then paint only what changed, and
// refresh() shows only the rectangles it painted.
class MonitorView : public QWidget {
  public:
    // Paints a frame of the given size and says what it painted.
    using Composer = std::function<FrameChange(platform::Canvas&, int width, int height)>;
    // The tooltip at a point of the last frame (a change marker's text);
    // empty where there is none.
    using ToolTipSource = std::function<std::string(int x, int y)>;

    MonitorView(QWidget* parent, Composer composer);

    // How many frames have been composed, and shown.
    int framesComposed() const { return frames_; }
    int framesShown() const { return shown_; }
    // The last composed frame, as shown.
    const QImage& lastFrame() const { return frame_; }
    // Composes a frame of the view's size without showing it (for tests and
    // screenshots of a hidden window).
    const QImage& composeFrame();
    // Composes a frame now and schedules showing what it changed (after a
    // reply).
    void refresh();
    // While the composer runs: whether the canvas still shows the frame it
    // composed last.
    bool composingOnKeptFrame() const { return kept_; }
    void setToolTipSource(ToolTipSource source) { toolTips_ = std::move(source); }
    // What a tooltip at the point says; empty for none.
    std::string toolTipAt(int x, int y) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    Composer composer_;
    ToolTipSource toolTips_;
    QImage frame_;
    FrameChange lastChange_;
    bool frameCurrent_ = false;  // composed since the last paint
    bool kept_ = false;
    int frames_ = 0;
    int shown_ = 0;
};

}  // namespace app
