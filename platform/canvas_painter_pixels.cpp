#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/canvas_painter.h"

// The painter canvas's fast paths: thin lines, filled ellipses and copies
// written straight into the image's pixels where the result is the same as
// the painter's (an opaque 32-bit image, no transformation), since the strip
// chart and dials draw thousands of such pieces per frame.

namespace platform {

namespace {

quint32 opaquePixel(Color c) {
    return 0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue;
}

}  // namespace

bool PainterCanvas::canWriteLinesDirectly() const {
    return !pen_.null && pen_.width <= 1 && canWriteDirectly();
}

bool PainterCanvas::canWriteDirectly() const {
    if (image_ == nullptr) {
        return false;
    }
    const QImage::Format format = image_->format();
    return (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
            format == QImage::Format_ARGB32_Premultiplied) &&
           image_->devicePixelRatio() == 1.0 && !painter_->hasClipping() &&
           painter_->transform().type() == QTransform::TxNone &&
           painter_->compositionMode() == QPainter::CompositionMode_SourceOver;
}

// An axis-aligned segment leaves out its end point, whichever way it runs.
void PainterCanvas::writeSegment(QPoint from, QPoint to) {
    // The buffer the painter draws into; constBits() never detaches it.
    auto* bits = const_cast<uchar*>(image_->constBits());
    const qsizetype stride = image_->bytesPerLine();
    const quint32 pixel = opaquePixel(pen_.color);
    if (from.y() == to.y()) {
        const int y = from.y();
        int x0 = from.x() < to.x() ? from.x() : to.x() + 1;
        int x1 = from.x() < to.x() ? to.x() - 1 : from.x();
        if (y < 0 || y >= image_->height()) {
            return;
        }
        x0 = std::max(x0, 0);
        x1 = std::min(x1, image_->width() - 1);
        if (x0 > x1) {
            return;  // wholly left or right of the image
        }
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        std::fill(row + x0, row + x1 + 1, pixel);
        return;
    }
    const int x = from.x();
    int y0 = from.y() < to.y() ? from.y() : to.y() + 1;
    int y1 = from.y() < to.y() ? to.y() - 1 : from.y();
    if (x < 0 || x >= image_->width()) {
        return;
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, image_->height() - 1);
    for (int y = y0; y <= y1; ++y) {
        reinterpret_cast<quint32*>(bits + y * stride)[x] = pixel;
    }
}

void PainterCanvas::writeEllipse(const QRect& box) {
    const double cx = box.left() + box.width() / 2.0;
    const double cy = box.top() + box.height() / 2.0;
    const double rim = pen_.null ? 0.0 : std::max(pen_.width, 1) / 2.0;
    const double outerX = box.width() / 2.0 + (pen_.null ? 0.5 : rim);
    const double outerY = box.height() / 2.0 + (pen_.null ? 0.5 : rim);
    const double innerX = outerX - 2 * rim;
    const double innerY = outerY - 2 * rim;
    auto* bits = const_cast<uchar*>(image_->constBits());  // the painter's buffer
    const qsizetype stride = image_->bytesPerLine();
    const quint32 rimPixel = opaquePixel(pen_.color);
    const quint32 insidePixel = opaquePixel(brush_.color);
    const int width = image_->width();
    auto span = [](double centre, double radius, double dy, double radiusY, int& from, int& to) {
        const double t = 1.0 - (dy * dy) / (radiusY * radiusY);
        if (radius <= 0 || radiusY <= 0 || t < 0) {
            return false;
        }
        const double dx = radius * std::sqrt(t);
        from = static_cast<int>(std::ceil(centre - dx));
        to = static_cast<int>(std::floor(centre + dx));
        return from <= to;
    };
    auto fillRow = [&](quint32* row, int from, int to, quint32 pixel) {
        from = std::max(from, 0);
        to = std::min(to, width - 1);
        if (from <= to) {
            std::fill(row + from, row + to + 1, pixel);
        }
    };
    const int yFrom = std::max(0, static_cast<int>(std::ceil(cy - outerY)));
    const int yTo = std::min(image_->height() - 1, static_cast<int>(std::floor(cy + outerY)));
    for (int y = yFrom; y <= yTo; ++y) {
        int outerFrom = 0;
        int outerTo = 0;
        if (!span(cx, outerX, y - cy, outerY, outerFrom, outerTo)) {
            continue;
        }
        auto* row = reinterpret_cast<quint32*>(bits + y * stride);
        int innerFrom = 0;
        int innerTo = 0;
        if (!span(cx, innerX, y - cy, innerY, innerFrom, innerTo)) {
            fillRow(row, outerFrom, outerTo, rimPixel);
            continue;
        }
        fillRow(row, outerFrom, innerFrom - 1, rimPixel);
        fillRow(row, innerFrom, innerTo, insidePixel);
        fillRow(row, innerTo + 1, outerTo, rimPixel);
    }
}

bool PainterCanvas::copyPixelsDirectly(const QImage& source, const QRect& from, QPoint to) {
    if (!canWriteDirectly() || source.format() != image_->format()) {
        return false;
    }
    // Clip the destination to this image and the source rectangle with it.
    const QRect target = QRect(to, from.size()).intersected(image_->rect());
    if (target.isEmpty()) {
        return true;
    }
    const QPoint offset = from.topLeft() - to;
    auto* bits = const_cast<uchar*>(image_->constBits());  // the painter's buffer
    const auto bytes = static_cast<std::size_t>(target.width()) * 4;
    const qsizetype inStride = source.bytesPerLine();
    const qsizetype outStride = image_->bytesPerLine();
    const uchar* in =
        source.constScanLine(target.top() + offset.y()) + (target.left() + offset.x()) * 4;
    uchar* out = bits + target.top() * outStride + target.left() * 4;
    // Each row of a small rectangle lies in pages of its own: ask for the
    // rows ahead early so their fetches overlap instead of queueing.
    constexpr int kRowsAhead = 8;
    for (int row = 0; row < std::min(kRowsAhead, target.height()); ++row) {
        __builtin_prefetch(in + row * inStride);
        __builtin_prefetch(out + row * outStride, 1);
    }
    for (int row = 0; row < target.height(); ++row) {
        if (row + kRowsAhead < target.height()) {
            __builtin_prefetch(in + (row + kRowsAhead) * inStride);
            __builtin_prefetch(out + (row + kRowsAhead) * outStride, 1);
        }
        std::memcpy(out + row * outStride, in + row * inStride, bytes);
    }
    return true;
}

}  // namespace platform
