/*
 * Keeps an off-screen QImage as the shown frame, which the composer paints through a
 * PainterCanvas. refresh composes at once and invalidates only the rectangles the composer
 * reports, and paintEvent copies just the invalidated region from the image. frameCurrent_ ties
 * the two, so a paint that follows a refresh shows that frame without composing again.
 */
#include "app/monitor_view.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include "platform/canvas_painter.h"

namespace app {

MonitorView::MonitorView(QWidget* parent, Composer composer)
    : QWidget(parent), composer_(std::move(composer)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

const QImage& MonitorView::composeFrame() {
    const QSize area = size().expandedTo(QSize(1, 1));
    // kept_ is true during composing only when the size is unchanged and a frame already exists,
    // so the composer may paint just its changes. A new size starts a fresh image.
    kept_ = frame_.size() == area && frames_ > 0;
    if (!kept_) {
        frame_ = QImage(area, QImage::Format_RGB32);
    }
    {
        platform::PainterCanvas canvas(frame_);
        lastChange_ = composer_(canvas, area.width(), area.height());
    }
    kept_ = false;
    ++frames_;
    frameCurrent_ = true;
    return frame_;
}

void MonitorView::refresh() {
    if (!isVisible()) {
        update();  // composed when it is shown
        return;
    }
    composeFrame();
    if (lastChange_.whole) {
        update();
        return;
    }
    for (const platform::PixelRect& r : lastChange_.rects) {
        update(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
}

std::string MonitorView::toolTipAt(int x, int y) const {
    return toolTips_ ? toolTips_(x, y) : std::string();
}

bool MonitorView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return QWidget::event(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const std::string text = toolTipAt(help->pos().x(), help->pos().y());
    if (text.empty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), QString::fromStdString(text), this);
    }
    // The tooltip event is reported as consumed even when no text is shown.
    return true;
}

void MonitorView::paintEvent(QPaintEvent* event) {
    if (!frameCurrent_) {
        composeFrame();
    }
    frameCurrent_ = false;
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        painter.drawImage(rect.topLeft(), frame_, rect);
    }
    ++shown_;
}

}  // namespace app
