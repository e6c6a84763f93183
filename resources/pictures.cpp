#include "resources/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace resources {

namespace {

// A dial face with its needle: the program's mark.
void drawMark(QPainter& painter, const QRectF& box) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 64, 64), box.width() / 16));
    painter.setBrush(QColor(0, 128, 128));
    painter.drawEllipse(box.adjusted(2, 2, -2, -2));
    painter.setPen(QPen(Qt::white, box.width() / 20));
    const QPointF centre = box.center();
    const qreal r = box.width() * 0.34;
    for (int tick = 0; tick <= 10; ++tick) {
        const qreal angle = (210.0 - tick * 24.0) * 3.14159265 / 180.0;
        const QPointF outer(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle));
        const QPointF inner(centre.x() + r * 0.8 * std::cos(angle),
                            centre.y() - r * 0.8 * std::sin(angle));
        painter.drawLine(inner, outer);
    }
    painter.setPen(QPen(QColor(255, 200, 0), box.width() / 14, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, QPointF(centre.x() + r * 0.7, centre.y() - r * 0.5));
}

}  // namespace

QIcon appIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        drawMark(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap aboutPicture() {
    QPixmap pixmap(300, 64);
    pixmap.fill(QColor(64, 128, 128));
    QPainter painter(&pixmap);
    drawMark(painter, QRectF(8, 4, 56, 56));
    QFont font("DejaVu Sans", 20, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(76, 0, 220, 64), Qt::AlignVCenter | Qt::AlignLeft, "KFR22 Flowdeck");
    painter.end();
    return pixmap;
}

}  // namespace resources
