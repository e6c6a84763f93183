/*
 * PainterCanvas implements Canvas on a QPainter, either borrowed from a caller or owned together
 * with the QImage it paints. Selections are only recorded in members; the painter receives the
 * pen, brush and font lazily, just before a call needs them, and the painterPen_, brushApplied_
 * and fontApplied_ flags track what it already holds. LineTo collects connected points in
 * polyline_ instead of drawing, and every other drawing call, pen change or move elsewhere calls
 * flush first, so output keeps the order of the calls. When the device is a plain image,
 * axis-aligned lines, filled ellipses and copies write pixels directly; otherwise the painter
 * draws them.
 */
#include "platform/canvas_painter.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>

#include "platform/shaped_text_cache.h"

namespace platform {

namespace {

QColor toQColor(Color c) {
    // Only red, green and blue are taken, so every colour is drawn fully opaque.
    return QColor(c.red, c.green, c.blue);
}

QPen toQPen(const Pen& pen) {
    // A null pen gives Qt::NoPen, so shapes still fill but draw no outline.
    if (pen.null) {
        return QPen(Qt::NoPen);
    }
    // Widths 0 and 1 both count as thin.
    if (pen.width <= 1) {
        // Cosmetic one-pixel lines with flat ends leave out their last pixel,
        // as a line to a point always has; they are also the fast path.
        QPen thin(toQColor(pen.color), 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        thin.setCosmetic(true);
        return thin;
    }
    return QPen(toQColor(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QString latin1(std::string_view text) {
    // The explicit size is needed because a string_view need not end in a NUL.
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The rectangle a bounding box (right and bottom excluded) outlines, in the
// QRect form whose outline drawRect covers from left to left + width.
QRect outlineRect(int left, int top, int right, int bottom) {
    if (left > right) {
        std::swap(left, right);
    }
    if (top > bottom) {
        std::swap(top, bottom);
    }
    // Example: the box (10, 10, 20, 15) gives QRect(10, 10, 9, 4), whose drawRect outline covers
    // columns 10 to 19 and rows 10 to 14, so the right and bottom edges stay out.
    return QRect(left, top, right - left - 1, bottom - top - 1);
}

// Degrees counter-clockwise from the positive x axis, as seen on screen.
double screenAngle(double cx, double cy, int x, int y) {
    // The y difference is reversed because screen y grows downward: centre (0, 0) and point (0,
    // -5) give 90 degrees.
    return std::atan2(cy - y, x - cx) * 180.0 / std::numbers::pi;
}

// Memory surfaces never need to be larger than the device they copy from.
constexpr int kMaxSurfaceSide = 16384;

// The painter's thin lines leave out the end with the larger coordinate; a
// line to a point leaves out that point. Shifting a leftward or upward
// axis-aligned line by one pixel makes the painter leave out the right one.
QLine leavingOutEndPoint(QPoint from, QPoint to) {
    // Example: (10, 5) to (3, 5) becomes (11, 5) to (4, 5); leaving out 11 covers 4 to 10, so 3 is
    // the pixel left out.
    if (from.y() == to.y() && to.x() < from.x()) {
        return QLine(from + QPoint(1, 0), to + QPoint(1, 0));
    }
    if (from.x() == to.x() && to.y() < from.y()) {
        return QLine(from + QPoint(0, 1), to + QPoint(0, 1));
    }
    // Diagonal, rightward and downward lines pass unchanged.
    return QLine(from, to);
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter) : painter_(&painter), borrowed_(true) {
    // Saved because setUp changes hints, composition, clipping, pen, brush and font; the
    // destructor restores them for the caller.
    painter_->save();
    // Only an image device sets image_, which BitBlt reads from and the direct pixel writes need;
    // widgets and printers leave it null.
    if (painter_->device() != nullptr && painter_->device()->devType() == QInternal::Image) {
        image_ = static_cast<QImage*>(painter_->device());
    }
    setUp();
}

PainterCanvas::PainterCanvas(QImage& image)
    : ownedPainter_(std::make_unique<QPainter>(&image)),
      painter_(ownedPainter_.get()),
      image_(&image) {
    setUp();
}

PainterCanvas::PainterCanvas(int width, int height, QImage::Format format)
    : ownedImage_(std::make_unique<QImage>(std::clamp(width, 1, kMaxSurfaceSide),
                                           std::clamp(height, 1, kMaxSurfaceSide), format)) {
    ownedImage_->fill(Qt::black);
    ownedPainter_ = std::make_unique<QPainter>(ownedImage_.get());
    painter_ = ownedPainter_.get();
    image_ = ownedImage_.get();
    setUp();
}

PainterCanvas::~PainterCanvas() {
    // Draws the batched lines before the painter is restored or ended.
    flush();
    if (borrowed_) {
        painter_->restore();
    } else {
        // ownedImage_ is declared before ownedPainter_, so the painter is destroyed before the
        // image it painted.
        ownedPainter_->end();
    }
}

void PainterCanvas::setUp() {
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, true);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setClipping(false);
    // painterPen_ starts Unknown and brushApplied_ false, so the first drawing call hands the
    // painter its pen and brush.
    qpen_ = toQPen(pen_);
    SelectFont(systemFont());
}

const QImage* PainterCanvas::image() {
    flush();
    return image_;
}

void PainterCanvas::flush() {
    if (polyline_.size() >= 2) {
        // Axis-aligned segments go straight into pixels when allowed; all others are gathered and
        // drawn with a single drawLines call.
        const bool direct = canWriteLinesDirectly();
        const bool thin = pen_.width <= 1;
        pendingLines_.clear();
        for (qsizetype i = 1; i < polyline_.size(); ++i) {
            const QPoint from = polyline_[i - 1];
            const QPoint to = polyline_[i];
            // Zero-length segments draw nothing.
            if (from == to) {
                continue;
            }
            const bool axisAligned = from.x() == to.x() || from.y() == to.y();
            if (direct && axisAligned) {
                writeSegment(from, to);
            } else {
                pendingLines_.append(thin ? leavingOutEndPoint(from, to) : QLine(from, to));
            }
        }
        if (!pendingLines_.isEmpty()) {
            useShapePen();
            painter_->drawLines(pendingLines_);
        }
    }
    // Cleared even with a single point, so the next LineTo starts again from position_.
    polyline_.clear();
}

void PainterCanvas::useShapePen() {
    // The painter gets the pen only when it holds another one or its pen is Unknown.
    if (painterPen_ != PainterPen::Shape) {
        painter_->setPen(qpen_);
        painterPen_ = PainterPen::Shape;
    }
}

void PainterCanvas::useTextPen() {
    if (painterPen_ != PainterPen::Text) {
        painter_->setPen(toQColor(textColor_));
        painterPen_ = PainterPen::Text;
    }
}

void PainterCanvas::useBrush() {
    if (!brushApplied_) {
        // A hollow brush gives NoBrush, so Rectangle and Ellipse draw only their outline.
        painter_->setBrush(brush_.hollow ? QBrush(Qt::NoBrush) : QBrush(toQColor(brush_.color)));
        brushApplied_ = true;
    }
}

Pen PainterCanvas::SelectPen(const Pen& pen) {
    const Pen previous = pen_;
    if (pen != pen_) {
        // Flushing first draws the batched segments in the pen they were made with.
        flush();
        pen_ = pen;
        qpen_ = toQPen(pen);
        if (painterPen_ == PainterPen::Shape) {
            painterPen_ = PainterPen::Unknown;
        }
    }
    return previous;
}

Brush PainterCanvas::SelectBrush(const Brush& brush) {
    const Brush previous = brush_;
    if (brush != brush_) {
        // No flush is needed: batched lines use no brush.
        brush_ = brush;
        brushApplied_ = false;
    }
    return previous;
}

FontSpec PainterCanvas::SelectFont(const FontSpec& font) {
    FontSpec previous = fontSpec_;
    // font_ is null on the call from setUp, which forces resolving even when the spec equals the
    // default; resolveFont's cache is never destroyed, so the pointer stays valid.
    if (font_ == nullptr || !(font == fontSpec_)) {
        fontSpec_ = font;
        font_ = &resolveFont(font);
        qfont_ = font_->toQFont();
        fontApplied_ = false;
    }
    return previous;
}

unsigned PainterCanvas::SetTextAlign(unsigned align) {
    return std::exchange(align_, align);
}

Color PainterCanvas::SetTextColor(Color color) {
    // Marked stale only when the painter holds the text pen.
    if (color != textColor_ && painterPen_ == PainterPen::Text) {
        painterPen_ = PainterPen::Unknown;
    }
    return std::exchange(textColor_, color);
}

Color PainterCanvas::SetBkColor(Color color) {
    return std::exchange(bkColor_, color);
}

BkMode PainterCanvas::SetBkMode(BkMode mode) {
    return std::exchange(bkMode_, mode);
}

TextMetrics PainterCanvas::GetTextMetrics() {
    return font_->metrics;
}

// Readouts are laid out from the font's glyph table; other texts are shaped
// and kept.
TextExtent PainterCanvas::GetTextExtent(std::string_view text) {
    ShapedTextCache& cache = ShapedTextCache::program();
    // When the readout table gives no width, the shaped and cached text supplies it.
    const std::optional<int> readout = cache.readout(font_, qfont_).width(text);
    return TextExtent{readout ? *readout : cache.get(font_, qfont_, latin1(text)).width,
                      font_->metrics.tmHeight};
}

void PainterCanvas::TextOut(int x, int y, std::string_view text) {
    // Pending lines are drawn first, so text lands above them in call order.
    flush();
    ShapedTextCache& cache = ShapedTextCache::program();
    ReadoutGlyphs& readout = cache.readout(font_, qfont_);
    // Pages (a printer, a PDF) get shaped text, which carries its characters
    // along with the glyphs.
    const std::optional<int> readoutWidth = image_ != nullptr ? readout.width(text) : std::nullopt;
    const ShapedText* shaped = readoutWidth ? nullptr : &cache.get(font_, qfont_, latin1(text));
    const TextMetrics& m = font_->metrics;
    const int width = readoutWidth ? *readoutWidth : shaped->width;

    const auto [left, top] = alignedTextOrigin(align_, x, y, width, m);
    if (bkMode_ == BkMode::Opaque) {
        // An opaque background fills the cell, text width by tmHeight, before the glyphs are
        // drawn.
        painter_->fillRect(QRect(left, top, width, m.tmHeight), toQColor(bkColor_));
    }
    if (!fontApplied_) {
        painter_->setFont(qfont_);
        fontApplied_ = true;
    }
    useTextPen();
    if (shaped != nullptr) {
        painter_->drawStaticText(QPoint(left, top), shaped->text);
    } else {
        readout.draw(*painter_, QPoint(left, top), text);
    }
}

void PainterCanvas::MoveTo(int x, int y) {
    const QPoint to(x, y);
    // Moving to the current position keeps the batch going.
    if (to != position_) {
        flush();
        position_ = to;
    }
}

void PainterCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (hasOutline()) {
        // The chain begins at the current position.
        if (polyline_.isEmpty()) {
            polyline_.append(position_);
        }
        polyline_.append(to);
        // After 4096 points the batch is drawn; appending `to` again lets the next segment
        // continue from it.
        if (polyline_.size() > 4096) {
            flush();
            polyline_.append(to);
        }
    }
    // The position moves even with a null pen, which draws nothing.
    position_ = to;
}

void PainterCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (left == right || top == bottom) {
        return;
    }
    flush();
    const QRect outline = outlineRect(left, top, right, bottom);
    // A one-pixel-wide box gives an empty QRect here and so takes the painter path.
    if (!pen_.null && pen_.width <= 1 && !brush_.hollow && pen_.color == brush_.color &&
        !outline.isEmpty() && canWriteDirectly()) {
        // A thin outline in the fill's colour: the same pixels as one fill of
        // the whole box, which the painter does many times faster (a bar's
        // reading is drawn this way on every poll).
        painter_->fillRect(QRect(outline.topLeft(), outline.size() + QSize(1, 1)),
                           toQColor(brush_.color));
        return;
    }
    useShapePen();
    useBrush();
    painter_->drawRect(outline);
}

void PainterCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (left == right || top == bottom) {
        return;
    }
    flush();
    const QRect box = outlineRect(left, top, right, bottom);
    // Filled ellipses are written directly on plain images; hollow ones and other devices use the
    // painter.
    if (!brush_.hollow && canWriteDirectly()) {
        writeEllipse(box);
        return;
    }
    useShapePen();
    useBrush();
    painter_->drawEllipse(box);
}

void PainterCanvas::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                        int yEnd) {
    if (left == right || top == bottom || !hasOutline()) {
        return;
    }
    flush();
    const QRect box = outlineRect(left, top, right, bottom);
    // Example: the box (0, 0, 100, 50) becomes QRect(0, 0, 99, 49), centre (49.5, 24.5).
    const double cx = box.left() + box.width() / 2.0;
    const double cy = box.top() + box.height() / 2.0;
    const double start = screenAngle(cx, cy, xStart, yStart);
    double span = screenAngle(cx, cy, xEnd, yEnd) - start;
    // Example: start 90 and end 0 give -90, which becomes 270, running counter-clockwise.
    while (span <= 0) {
        span += 360.0;  // equal rays make a whole ellipse
    }
    useShapePen();
    // drawArc takes sixteenths of a degree, counter-clockwise positive, the same sense as
    // screenAngle.
    painter_->drawArc(box, static_cast<int>(std::lround(start * 16)),
                      static_cast<int>(std::lround(span * 16)));
}

void PainterCanvas::PatBlt(int x, int y, int width, int height) {
    // A hollow brush paints nothing; normalized() accepts negative sizes.
    if (brush_.hollow || width == 0 || height == 0) {
        return;
    }
    flush();
    painter_->fillRect(QRect(x, y, width, height).normalized(), toQColor(brush_.color));
}

// The outline runs through the centres of the box's edge pixels; a pen of
// width w covers w / 2 either side of it.
std::unique_ptr<Canvas> PainterCanvas::CreateCompatibleCanvas(int width, int height) {
    // A surface is never larger than the device it will copy to and from.
    const QPaintDevice* device = painter_->device();
    if (device != nullptr) {
        width = std::min(width, device->width());
        height = std::min(height, device->height());
    }
    // Matching the image format is what lets copies between the surface and this canvas go row by
    // row.
    const QImage::Format format =
        image_ != nullptr ? image_->format() : QImage::Format_ARGB32_Premultiplied;
    return std::make_unique<PainterCanvas>(width, height, format);
}

bool PainterCanvas::BitBlt(int x, int y, int width, int height, Canvas& source, int sourceX,
                           int sourceY) {
    auto* from = dynamic_cast<PainterCanvas*>(&source);
    // Only a PainterCanvas on an image can be read; a printer page or a widget returns false.
    if (from == nullptr || from->image_ == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    // Both canvases are flushed so the copy sees batched lines in the source and keeps call order
    // in the target.
    from->flush();
    flush();
    const QRect wanted(sourceX, sourceY, width, height);
    // Example: sourceX -5 with width 20 leaves source columns 0 to 14, and the target moves right
    // by 5.
    const QRect available = wanted.intersected(from->image_->rect());
    if (available.isEmpty()) {
        return false;
    }
    const QPoint target(x + available.x() - sourceX, y + available.y() - sourceY);
    // When the direct copy declines, the painter copies instead.
    if (from != this && copyPixelsDirectly(*from->image_, available, target)) {
        return true;
    }
    // Source mode replaces the target pixels rather than blending onto them.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    if (from == this) {
        // Copying from this canvas's own image goes through a separate copy, since source and
        // target may overlap.
        painter_->drawImage(target, image_->copy(available));
    } else {
        painter_->drawImage(target, *from->image_, available);
    }
    // Returns to the blending mode setUp chose.
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

}  // namespace platform
