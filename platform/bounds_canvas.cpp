#include "platform/bounds_canvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace platform {

namespace {

// Antialiased glyphs may reach a little past their advance on either side.
constexpr int kGlyphOverhang = 3;
// The shorter side of the pieces a slanted line is covered with.
constexpr int kLinePiece = 12;

}  // namespace

PixelRect PixelRect::united(const PixelRect& other) const {
    if (empty()) {
        return other;
    }
    if (other.empty()) {
        return *this;
    }
    return PixelRect{std::min(left, other.left), std::min(top, other.top),
                     std::max(right, other.right), std::max(bottom, other.bottom)};
}

BoundsCanvas::BoundsCanvas(Canvas& measure) : measure_(measure) {
    clear();
}

namespace {

// Values go into the record field by field, so no padding byte is read.
void put(std::string& record, int value) {
    record.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void put(std::string& record, unsigned value) {
    record.append(reinterpret_cast<const char*>(&value), sizeof value);
}
void put(std::string& record, Color color) {
    record += static_cast<char>(color.red);
    record += static_cast<char>(color.green);
    record += static_cast<char>(color.blue);
}
void put(std::string& record, const Pen& pen) {
    put(record, pen.width);
    put(record, pen.color);
    record += pen.null ? '1' : '0';
}
void put(std::string& record, const Brush& brush) {
    put(record, brush.color);
    record += brush.hollow ? '1' : '0';
}
void put(std::string& record, BkMode mode) {
    put(record, static_cast<int>(mode));
}
void put(std::string& record, std::uint8_t value) {
    record += static_cast<char>(value);
}

}  // namespace

template <typename... Values>
void BoundsCanvas::note(char call, const Values&... values) {
    record_ += call;
    (put(record_, values), ...);
}

void BoundsCanvas::noteText(std::string_view text) {
    const std::size_t size = text.size();
    record_.append(reinterpret_cast<const char*>(&size), sizeof size);
    record_.append(text);
}

void BoundsCanvas::clear() {
    rects_.clear();
    opaque_.clear();
    record_.clear();
    repeatable_ = true;
    note('S', pen_, brush_, font_.height, font_.weight, font_.pitchAndFamily, align_, textColor_,
         bkColor_, bkMode_);
    noteText(font_.face);
    // The current position matters only to a line drawn before any move.
    positionNoted_ = false;
}

PixelRect BoundsCanvas::bounds() const {
    PixelRect all;
    for (const PixelRect& rect : rects_) {
        all = all.united(rect);
    }
    return all;
}

Pen BoundsCanvas::SelectPen(const Pen& pen) {
    note('p', pen);
    return std::exchange(pen_, pen);
}
Brush BoundsCanvas::SelectBrush(const Brush& brush) {
    note('b', brush);
    return std::exchange(brush_, brush);
}
FontSpec BoundsCanvas::SelectFont(const FontSpec& font) {
    note('f', font.height, font.weight, font.pitchAndFamily);
    noteText(font.face);
    return std::exchange(font_, font);
}
unsigned BoundsCanvas::SetTextAlign(unsigned align) {
    note('a', align);
    return std::exchange(align_, align);
}
Color BoundsCanvas::SetTextColor(Color color) {
    note('c', color);
    return std::exchange(textColor_, color);
}
Color BoundsCanvas::SetBkColor(Color color) {
    note('k', color);
    return std::exchange(bkColor_, color);
}
BkMode BoundsCanvas::SetBkMode(BkMode mode) {
    note('m', mode);
    return std::exchange(bkMode_, mode);
}

void BoundsCanvas::add(int left, int top, int right, int bottom) {
    const PixelRect rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                         std::max(top, bottom)};
    if (!rect.empty()) {
        rects_.push_back(rect);
    }
}

int BoundsCanvas::penReach() const {
    return pen_.null ? 0 : std::max(1, pen_.width) / 2 + 1;
}

void BoundsCanvas::addShape(int left, int top, int right, int bottom) {
    const int reach = penReach() + 1;
    add(std::min(left, right) - reach, std::min(top, bottom) - reach, std::max(left, right) + reach,
        std::max(top, bottom) + reach);
}

// Placed as a painting canvas places text: the aligned point of a cell as
// wide as the text's extent and as high as the font's cell.
void BoundsCanvas::TextOut(int x, int y, std::string_view text) {
    note('T', x, y);
    noteText(text);
    const TextExtent extent = measure_.GetTextExtent(text);
    const TextMetrics metrics = measure_.GetTextMetrics();
    const auto [left, top] = alignedTextOrigin(align_, x, y, extent.cx, metrics);
    add(left - kGlyphOverhang, top, left + extent.cx + kGlyphOverhang, top + metrics.tmHeight);
}

void BoundsCanvas::MoveTo(int x, int y) {
    note('M', x, y);
    positionNoted_ = true;
    x_ = x;
    y_ = y;
}

// A slanted line is covered piece by piece, so that a long needle does not
// claim the whole square it spans.
void BoundsCanvas::LineTo(int x, int y) {
    if (!positionNoted_) {
        note('@', x_, y_);
        positionNoted_ = true;
    }
    note('L', x, y);
    const int reach = penReach();
    const int dx = x - x_;
    const int dy = y - y_;
    const int pieces = std::max(1, std::min(std::abs(dx), std::abs(dy)) / kLinePiece);
    for (int i = 0; i < pieces; ++i) {
        const int x0 = x_ + dx * i / pieces;
        const int y0 = y_ + dy * i / pieces;
        const int x1 = x_ + dx * (i + 1) / pieces;
        const int y1 = y_ + dy * (i + 1) / pieces;
        add(std::min(x0, x1) - reach, std::min(y0, y1) - reach, std::max(x0, x1) + reach + 1,
            std::max(y0, y1) + reach + 1);
    }
    x_ = x;
    y_ = y;
}

void BoundsCanvas::addOpaque(int left, int top, int right, int bottom) {
    const PixelRect rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                         std::max(top, bottom)};
    if (!rect.empty()) {
        opaque_.push_back(rect);
    }
}

// A box filled by a solid brush and outlined by a thin pen covers every
// pixel from its left and top up to its right and bottom.
void BoundsCanvas::Rectangle(int left, int top, int right, int bottom) {
    note('R', left, top, right, bottom);
    // Without antialiasing a box outlined by a thin pen (or none) stays
    // within its corners.
    if (pen_.null || pen_.width <= 1) {
        add(left, top, right, bottom);
    } else {
        addShape(left, top, right, bottom);
    }
    if (!pen_.null && pen_.width <= 1 && !brush_.hollow) {
        addOpaque(left, top, right, bottom);
    }
}

void BoundsCanvas::Ellipse(int left, int top, int right, int bottom) {
    note('E', left, top, right, bottom);
    addShape(left, top, right, bottom);
}

void BoundsCanvas::Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                       int yEnd) {
    note('A', left, top, right, bottom, xStart, yStart, xEnd, yEnd);
    addShape(left, top, right, bottom);
}

void BoundsCanvas::PatBlt(int x, int y, int width, int height) {
    note('P', x, y, width, height);
    add(x, y, x + width, y + height);
    if (!brush_.hollow && width > 0 && height > 0) {
        addOpaque(x, y, x + width, y + height);
    }
}

std::unique_ptr<Canvas> BoundsCanvas::CreateCompatibleCanvas(int, int) {
    return std::make_unique<BoundsCanvas>(measure_);
}

// Notes where pixels would land; as a source or a target of saved pixels it
// holds none, so it says that nothing was copied.
bool BoundsCanvas::BitBlt(int x, int y, int width, int height, Canvas&, int, int) {
    repeatable_ = false;
    add(x, y, x + width, y + height);
    return false;
}

namespace {

// What of `rect` lies outside `cover`: up to four bands (above, below, left
// and right of it).
void appendOutside(const PixelRect& rect, const PixelRect& cover, std::vector<PixelRect>& out) {
    if (!rect.intersects(cover)) {
        out.push_back(rect);
        return;
    }
    const int top = std::max(rect.top, cover.top);
    const int bottom = std::min(rect.bottom, cover.bottom);
    const PixelRect bands[] = {
        {rect.left, rect.top, rect.right, top},
        {rect.left, bottom, rect.right, rect.bottom},
        {rect.left, top, std::max(rect.left, cover.left), bottom},
        {std::min(rect.right, cover.right), top, rect.right, bottom},
    };
    for (const PixelRect& band : bands) {
        if (!band.empty()) {
            out.push_back(band);
        }
    }
}

}  // namespace

std::vector<PixelRect> subtractRects(const std::vector<PixelRect>& rects,
                                     const std::vector<PixelRect>& covers) {
    std::vector<PixelRect> left = rects;
    std::vector<PixelRect> next;
    for (const PixelRect& cover : covers) {
        next.clear();
        for (const PixelRect& rect : left) {
            appendOutside(rect, cover, next);
        }
        left.swap(next);
    }
    return left;
}

}  // namespace platform
