#pragma once

// A canvas that passes the state of a paint (pen, brush, font, alignment,
// colours, background mode, current position) on to another canvas and
// draws nothing on it. A part of a frame that is left as it is still runs
// through this, so the parts after it start from the state they always do.

#include "platform/canvas.h"

namespace platform {

class StateOnlyCanvas final : public Canvas {
  public:
    explicit StateOnlyCanvas(Canvas& target) : target_(target) {}

    Pen SelectPen(const Pen& pen) override { return target_.SelectPen(pen); }
    Brush SelectBrush(const Brush& brush) override { return target_.SelectBrush(brush); }
    FontSpec SelectFont(const FontSpec& font) override { return target_.SelectFont(font); }
    unsigned SetTextAlign(unsigned align) override { return target_.SetTextAlign(align); }
    Color SetTextColor(Color color) override { return target_.SetTextColor(color); }
    Color SetBkColor(Color color) override { return target_.SetBkColor(color); }
    BkMode SetBkMode(BkMode mode) override { return target_.SetBkMode(mode); }
    TextMetrics GetTextMetrics() override { return target_.GetTextMetrics(); }
    TextExtent GetTextExtent(std::string_view text) override { return target_.GetTextExtent(text); }
    void TextOut(int, int, std::string_view) override {}
    void MoveTo(int x, int y) override { target_.MoveTo(x, y); }
    // The line is left out; where it ends is the new current position.
    void LineTo(int x, int y) override { target_.MoveTo(x, y); }
    void Rectangle(int, int, int, int) override {}
    void Ellipse(int, int, int, int) override {}
    void Arc(int, int, int, int, int, int, int, int) override {}
    void PatBlt(int, int, int, int) override {}
    std::unique_ptr<Canvas> CreateCompatibleCanvas(int width, int height) override {
        return target_.CreateCompatibleCanvas(width, height);
    }
    bool BitBlt(int, int, int, int, Canvas&, int, int) override { return false; }

  private:
    Canvas& target_;
};

}  // namespace platform
