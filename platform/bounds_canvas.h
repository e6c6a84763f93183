#pragma once

// A canvas that draws nothing and collects, for every drawing call, the
// rectangle of pixels the call may touch on a real canvas: text measured by
// that real canvas (its selected font), lines widened by their pen, shapes
// by their outline. Used to find what part of a kept frame a repaint changes
// before painting it.
//
// It also keeps a record of the calls since it was cleared, with the state
// they started from: two paints with equal records draw the same pixels over
// the same background, so a repaint can leave such a part as it is.

#include <string>
#include <vector>

#include "platform/canvas.h"

namespace platform {

// Left and top included, right and bottom excluded.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    bool intersects(const PixelRect& other) const {
        return !empty() && !other.empty() && left < other.right && other.left < right &&
               top < other.bottom && other.top < bottom;
    }
    PixelRect united(const PixelRect& other) const;
    friend constexpr bool operator==(const PixelRect&, const PixelRect&) = default;
};

class BoundsCanvas final : public Canvas {
  public:
    // Texts are measured with `measure`'s current font; this canvas never
    // changes that canvas's state.
    explicit BoundsCanvas(Canvas& measure);

    const std::vector<PixelRect>& rects() const { return rects_; }
    // The parts of those every pixel of which a call paints over in one
    // solid colour (fills, and boxes outlined by a thin pen): whatever was
    // there before does not show through.
    const std::vector<PixelRect>& opaqueRects() const { return opaque_; }
    // Forgets the rectangles and starts a new record from the current state.
    void clear();
    // The calls since the last clear, byte for byte; empty when a call drew
    // what the record cannot hold (pixels copied from another surface).
    const std::string& record() const { return record_; }
    bool repeatable() const { return repeatable_; }
    // The smallest rectangle holding every rect collected (empty when none).
    PixelRect bounds() const;

    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;
    FontSpec SelectFont(const FontSpec& font) override;
    unsigned SetTextAlign(unsigned align) override;
    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    BkMode SetBkMode(BkMode mode) override;
    TextMetrics GetTextMetrics() override { return measure_.GetTextMetrics(); }
    TextExtent GetTextExtent(std::string_view text) override {
        return measure_.GetTextExtent(text);
    }
    void TextOut(int x, int y, std::string_view text) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Rectangle(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd) override;
    void PatBlt(int x, int y, int width, int height) override;
    std::unique_ptr<Canvas> CreateCompatibleCanvas(int width, int height) override;
    bool BitBlt(int x, int y, int width, int height, Canvas& source, int sourceX,
                int sourceY) override;

  private:
    void add(int left, int top, int right, int bottom);
    void addShape(int left, int top, int right, int bottom);
    void addOpaque(int left, int top, int right, int bottom);
    template <typename... Values>
    void note(char call, const Values&... values);
    void noteText(std::string_view text);
    int penReach() const;

    Canvas& measure_;
    Pen pen_ = blackPen();
    Brush brush_ = whiteBrush();
    FontSpec font_;
    unsigned align_ = TA_LEFT | TA_TOP;
    Color textColor_{};
    Color bkColor_ = rgb(255, 255, 255);
    BkMode bkMode_ = BkMode::Opaque;
    int x_ = 0;
    int y_ = 0;
    std::vector<PixelRect> rects_;
    std::vector<PixelRect> opaque_;
    std::string record_;
    bool repeatable_ = true;
    bool positionNoted_ = false;
};

// The parts of `rects` that none of `covers` covers, as rectangles.
std::vector<PixelRect> subtractRects(const std::vector<PixelRect>& rects,
                                     const std::vector<PixelRect>& covers);

}  // namespace platform
