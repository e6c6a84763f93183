#pragma once

// A canvas that draws nothing and keeps every call, with the drawing state in
// force when it was made, so tests can check positions, colours, pen widths,
// alignment and text exactly. Text metrics are fixed (given at construction),
// so results never depend on the fonts a machine has.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/canvas.h"

namespace platform {

enum class CanvasOp {
    SelectPen,
    SelectBrush,
    SelectFont,
    SetTextAlign,
    SetTextColor,
    SetBkColor,
    SetBkMode,
    TextOut,
    MoveTo,
    LineTo,
    Rectangle,
    Ellipse,
    Arc,
    PatBlt,
    CreateCompatibleCanvas,
    BitBlt,
};

struct CanvasCall {
    CanvasOp op = CanvasOp::MoveTo;
    // Coordinates as passed. LineTo keeps where it started: from x, from y,
    // to x, to y. BitBlt: x, y, width, height, source x, source y.
    std::array<int, 8> args{};
    std::string text;  // TextOut
    int surface = 0;   // BitBlt: the source's id; CreateCompatibleCanvas: the new one's

    // State after the call.
    Pen pen;
    Brush brush;
    FontSpec font;
    unsigned align = 0;
    Color textColor;
    Color bkColor;
    BkMode bkMode = BkMode::Opaque;
};

class RecordingCanvas final : public Canvas {
  public:
    // Metrics that resemble the system font: cell 16 (ascent 13), 7 wide.
    static TextMetrics defaultMetrics();

    explicit RecordingCanvas(TextMetrics metrics = defaultMetrics());

    const std::vector<CanvasCall>& calls() const { return calls_; }
    std::vector<CanvasCall> callsOf(CanvasOp op) const;
    // TextOut calls whose text is exactly `text`.
    std::vector<CanvasCall> textsEqual(std::string_view text) const;
    // The texts drawn, in order.
    std::vector<std::string> texts() const;
    void clear() { calls_.clear(); }

    // Every canvas, and every memory surface made from one, has its own id.
    int id() const { return id_; }
    // How many memory surfaces this canvas has made.
    int surfacesCreated() const { return surfacesCreated_; }

    const Pen& pen() const { return state_.pen; }
    const Brush& brush() const { return state_.brush; }
    unsigned textAlign() const { return state_.align; }
    Color textColor() const { return state_.textColor; }
    BkMode bkMode() const { return state_.bkMode; }

    Pen SelectPen(const Pen& pen) override;
    Brush SelectBrush(const Brush& brush) override;
    FontSpec SelectFont(const FontSpec& font) override;
    unsigned SetTextAlign(unsigned align) override;
    Color SetTextColor(Color color) override;
    Color SetBkColor(Color color) override;
    BkMode SetBkMode(BkMode mode) override;
    TextMetrics GetTextMetrics() override { return metrics_; }
    // Every character is tmAveCharWidth wide.
    TextExtent GetTextExtent(std::string_view text) override;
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
    CanvasCall& record(CanvasOp op, std::array<int, 8> args = {});

    TextMetrics metrics_;
    int id_;
    int surfacesCreated_ = 0;
    CanvasCall state_;  // the drawing state; its other fields are unused
    int x_ = 0;
    int y_ = 0;
    std::vector<CanvasCall> calls_;
};

}  // namespace platform
