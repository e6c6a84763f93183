/*
 * Hosts the two acceleration views in top-level Qt windows. Each paint event goes to paintView,
 * which has the view draw the whole client area into an RGB32 image through a platform canvas and
 * then copies that image to the window in one step. A right click in the slopes window flips its
 * view between the full and zoomed range, names the new state in a message box, then tells any
 * registered listener. The schedule window repaints only when given a live block or a changed
 * notice. Both windows ask confirmWindowClose first, and a cancelled close leaves the window as it
 * was.
 */
#include "accel/accel_windows.h"

#include <QCloseEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "dialogs/message_box.h"
#include "platform/canvas_painter.h"

namespace accel {

namespace {

// Composes the whole client area off-screen, then shows it at once.
template <typename View>
void paintView(QWidget& window, View& view) {
    const QSize size = window.size();
    // A zero-area window has nothing to draw, and a QImage of empty size would be null.
    if (size.isEmpty()) {
        return;
    }
    QImage frame(size, QImage::Format_RGB32);
    {
        platform::PainterCanvas canvas(frame);
        view.paint(canvas, size.width(), size.height());
    }
    QPainter painter(&window);
    painter.drawImage(0, 0, frame);
}

}  // namespace

bool confirmWindowClose(QWidget* window) {
    return dialogs::showMessageBox({window, "OK to close window?", "", dialogs::BoxIcon::Question,
                                    dialogs::BoxButtons::OkCancel}) == dialogs::BoxAnswer::Ok;
}

SlopesWindow::SlopesWindow(QWidget* parent, const ScheduleInputs& inputs, bool zoomed)
    : QWidget(parent, Qt::Window) {
    setObjectName("accelSlopes");
    setWindowTitle("KFR Acceleration Slopes");
    // The view fills every pixel itself, so Qt need not erase the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Qt deletes the window once a close is accepted, so an owner holding the pointer must stop
    // using it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    move(0, 50);
    view_.setInputs(inputs);
    view_.setZoomed(zoomed);
}

void SlopesWindow::toggleZoom() {
    view_.setZoomed(!view_.zoomed());
    // The flip happens first, so the box names the new state: a switch to the zoomed view says
    // "Zoom in".
    dialogs::showMessageBox({this, view_.zoomed() ? "Zoom in" : "Zoom out", "",
                             dialogs::BoxIcon::Information, dialogs::BoxButtons::Ok});
    // The listener is optional and hears the new zoom only after the message box returns; update
    // then just schedules a repaint.
    if (zoomChanged_) {
        zoomChanged_(view_.zoomed());
    }
    update();
}

void SlopesWindow::paintEvent(QPaintEvent*) {
    paintView(*this, view_);
}

void SlopesWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        toggleZoom();
    }
}

void SlopesWindow::closeEvent(QCloseEvent* event) {
    if (!confirmWindowClose(this)) {
        event->ignore();
        return;
    }
    event->accept();
}

ScheduleWindow::ScheduleWindow(QWidget* parent, const ScheduleInputs& inputs)
    : QWidget(parent, Qt::Window) {
    setObjectName("accelSchedule");
    setWindowTitle("KFR Acceleration Schedule");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DeleteOnClose);
    move(0, 50);
    view_.setInputs(inputs);
}

void ScheduleWindow::showLive(const datalog::LiveRegisters& live) {
    // Every live block repaints, since its values move the operating points and the legend.
    view_.setLive(live);
    update();
}

void ScheduleWindow::showNotice(const std::string& notice) {
    // Only a changed notice repaints, so an owner that passes the same notice on every poll causes
    // no redraws.
    if (notice != view_.notice()) {
        view_.setNotice(notice);
        update();
    }
}

void ScheduleWindow::paintEvent(QPaintEvent*) {
    paintView(*this, view_);
}

void ScheduleWindow::closeEvent(QCloseEvent* event) {
    if (!confirmWindowClose(this)) {
        event->ignore();  // the window and its polling go on
        return;
    }
    if (closed_) {
        // The callback is moved out and cleared before it runs, so it fires at most once even if
        // it starts another close.
        std::function<void()> closed = std::move(closed_);
        closed_ = nullptr;
        closed();
    }
    event->accept();
}

}  // namespace accel
