#pragma once

// The two acceleration windows: thin Qt windows that compose their view on
// an image and show it. Closing either asks "OK to close window?"; Cancel
// leaves it open and unchanged.

#include <QWidget>
#include <functional>

#include "accel/schedule_view.h"
#include "accel/slopes_view.h"

namespace accel {

// Asks before a window closes; true for OK.
bool confirmWindowClose(QWidget* window);

// "KFR Acceleration Slopes". A right click switches between the full and
// the zoomed view and says which ("Zoom in", "Zoom out").
class SlopesWindow : public QWidget {
  public:
    SlopesWindow(QWidget* parent, const ScheduleInputs& inputs, bool zoomed);

    SlopesView& view() { return view_; }
    // Called with the new zoom after each right click.
    void onZoomChanged(std::function<void(bool)> changed) { zoomChanged_ = std::move(changed); }
    void toggleZoom();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    SlopesView view_;
    std::function<void(bool)> zoomChanged_;
};

// "KFR Acceleration Schedule". The polling is its owner's: it hands each
// live block and notice to the view through the window.
class ScheduleWindow : public QWidget {
  public:
    ScheduleWindow(QWidget* parent, const ScheduleInputs& inputs);

    ScheduleView& view() { return view_; }
    void showLive(const datalog::LiveRegisters& live);
    void showNotice(const std::string& notice);
    // Called once the close was confirmed, before the window goes.
    void onClosed(std::function<void()> closed) { closed_ = std::move(closed); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    ScheduleView view_;
    std::function<void()> closed_;
};

}  // namespace accel
