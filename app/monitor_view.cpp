#include "app/monitor_view.h"

#include <QPainter>

#include "platform/canvas_painter.h"

namespace app {

MonitorView::MonitorView(QWidget* parent, Composer composer)
    : QWidget(parent), composer_(std::move(composer)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

const QImage& MonitorView::composeFrame() {
    const QSize area = size().expandedTo(QSize(1, 1));
    if (frame_.size() != area) {
        frame_ = QImage(area, QImage::Format_RGB32);
    }
    {
        platform::PainterCanvas canvas(frame_);
        composer_(canvas, area.width(), area.height());
    }
    ++frames_;
    return frame_;
}

void MonitorView::paintEvent(QPaintEvent*) {
    composeFrame();
    QPainter painter(this);
    painter.drawImage(0, 0, frame_);
}

}  // namespace app
