#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace platform {
class Canvas;
}

namespace app {

// The main window's client area. Every paint composes the whole area
// off-screen through the given composer and then shows it at once, so the
// 200 ms updates never flicker. The area is never erased before a paint.
class MonitorView : public QWidget {
  public:
    using Composer = std::function<void(platform::Canvas&, int width, int height)>;

    MonitorView(QWidget* parent, Composer composer);

    // How many frames have been composed (each adds a chart point when live).
    int framesComposed() const { return frames_; }
    // The last composed frame, as shown.
    const QImage& lastFrame() const { return frame_; }
    // Composes a frame of the view's size without showing it (for tests and
    // screenshots of a hidden window).
    const QImage& composeFrame();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Composer composer_;
    QImage frame_;
    int frames_ = 0;
};

}  // namespace app
