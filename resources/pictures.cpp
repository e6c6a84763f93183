/*
 * Draws the program's dial-face mark from one set of proportions. tickLines, needleLine and
 * faceBox turn a box into geometry, drawMark paints that geometry with QPainter, and markSvg
 * writes the same geometry as SVG text. appIcon paints the mark at three pixmap sizes, markImage
 * paints it once on a transparent ARGB image, and aboutPicture places it beside a bold title on a
 * coloured band.
 */
#include "resources/pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace resources {

namespace {

// The program's mark, a dial face with its needle, in fractions of its box.
// The window icon, the About picture and the desktop icon files all draw it
// from these numbers.
constexpr double kRimWidth = 1.0 / 16;
constexpr double kTickWidth = 1.0 / 20;
constexpr double kNeedleWidth = 1.0 / 14;
constexpr double kScaleRadius = 0.34;
constexpr int kTicks = 11;
const QColor kRim(0, 64, 64);
const QColor kFace(0, 128, 128);
const QColor kNeedle(255, 200, 0);

struct MarkLine {
    QPointF from;
    QPointF to;
};

// The scale's ticks, from the lowest value at the lower left round to the
// highest at the lower right, and the needle, for a box.
std::vector<MarkLine> tickLines(const QRectF& box) {
    const QPointF centre = box.center();
    const qreal r = box.width() * kScaleRadius;
    std::vector<MarkLine> lines;
    for (int tick = 0; tick < kTicks; ++tick) {
        // The tick angle steps down by 24 degrees from 210: tick 0 sits at 210 (lower left), tick
        // 5 at 90 (top) and tick 10 at -30 (lower right), so the scale spans 240 degrees. The sine
        // is subtracted because screen y grows downward.
        const qreal angle = (210.0 - tick * 24.0) * 3.14159265 / 180.0;
        const QPointF outer(centre.x() + r * std::cos(angle), centre.y() - r * std::sin(angle));
        // Each tick runs from 0.8 of the scale radius out to the full radius. For a 32-pixel box r
        // is 10.88, so a tick spans radius 8.70 to 10.88.
        const QPointF inner(centre.x() + r * 0.8 * std::cos(angle),
                            centre.y() - r * 0.8 * std::sin(angle));
        lines.push_back({inner, outer});
    }
    return lines;
}

MarkLine needleLine(const QRectF& box) {
    const QPointF centre = box.center();
    const qreal r = box.width() * kScaleRadius;
    // The needle has a fixed tip, 0.7 r to the right of the centre and 0.5 r above it. It shows no
    // value.
    return {centre, QPointF(centre.x() + r * 0.7, centre.y() - r * 0.5)};
}

// The face sits inside its box by half the rim (at least 2 pixels), so that
// the rim is never cut.
QRectF faceBox(const QRectF& box) {
    // The rim pen is centred on the ellipse edge, so half its width lies outside; insetting by
    // that half keeps it inside the box. A 16-pixel box gives 0.5, raised to 2; a 256-pixel box
    // gives 8.
    const qreal inset = std::max(2.0, box.width() * kRimWidth / 2);
    return box.adjusted(inset, inset, -inset, -inset);
}

void drawMark(QPainter& painter, const QRectF& box) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kRim, box.width() * kRimWidth));
    painter.setBrush(kFace);
    painter.drawEllipse(faceBox(box));
    painter.setPen(QPen(Qt::white, box.width() * kTickWidth));
    // The ticks are painted after the filled face so they lie on top of it, and the needle is
    // painted last so it covers the ticks.
    for (const MarkLine& line : tickLines(box)) {
        painter.drawLine(line.from, line.to);
    }
    painter.setPen(QPen(kNeedle, box.width() * kNeedleWidth, Qt::SolidLine, Qt::RoundCap));
    const MarkLine needle = needleLine(box);
    painter.drawLine(needle.from, needle.to);
}

QString svgLine(const MarkLine& line) {
    // The four coordinates are fixed to two decimals so the SVG text does not carry long
    // floating-point tails.
    return QString("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\"/>\n")
        .arg(line.from.x(), 0, 'f', 2)
        .arg(line.from.y(), 0, 'f', 2)
        .arg(line.to.x(), 0, 'f', 2)
        .arg(line.to.y(), 0, 'f', 2);
}

}  // namespace

QIcon appIcon() {
    QIcon icon;
    // QIcon keeps each pixmap by its size, so the platform can pick the one nearest to what it
    // needs.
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

QImage markImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawMark(painter, QRectF(0, 0, size, size));
    painter.end();
    return image;
}

QString markSvg() {
    const int size = 256;
    const QRectF box(0, 0, size, size);
    // The SVG circle uses the same inset face as drawMark would at 256 pixels: 8 to 248, so its
    // centre is 128 and its radius 120.
    const QRectF face = faceBox(box);
    QString svg;
    svg += QString(
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
               "viewBox=\"0 0 %1 %1\">\n")
               .arg(size);
    svg += QString(
               " <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\" stroke=\"%5\" "
               "stroke-width=\"%6\"/>\n")
               .arg(face.center().x())
               .arg(face.center().y())
               .arg(face.width() / 2)
               .arg(kFace.name(), kRim.name())
               .arg(size * kRimWidth);
    svg += QString(" <g stroke=\"#ffffff\" stroke-width=\"%1\">\n").arg(size * kTickWidth);
    for (const MarkLine& line : tickLines(box)) {
        svg += svgLine(line);
    }
    svg += " </g>\n";
    svg += QString(" <g stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\">\n")
               .arg(kNeedle.name())
               .arg(size * kNeedleWidth, 0, 'f', 2);
    svg += svgLine(needleLine(box));
    svg += " </g>\n</svg>\n";
    return svg;
}

QPixmap aboutPicture() {
    // The band is 64 pixels high, so the 56-pixel mark has a 4-pixel margin above and below, and
    // the text starts at x 76, past the mark.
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
