#pragma once

// A drawing surface with the state and calls of a classic device context:
// a selected pen, brush and font, text alignment, text and background colours,
// a current position for lines, and memory surfaces for saving and restoring
// pixels. The widgets paint through this interface only, so the same code
// draws on screen, into an image, onto a printer page and into a recording
// for tests. Being that device-context layer, it keeps the classic names of
// its calls (SelectPen, TextOut, PatBlt, BitBlt ...) and nothing above it does.
//
// Conventions the widgets rely on:
// - Rectangle and Ellipse take a bounding box whose right and bottom edges are
//   excluded; reversed corners are accepted and put in order.
// - A thin line to a point leaves that point out, so connected lines meet
//   without overlapping (exactly so for horizontal and vertical lines).
// - Arc runs counter-clockwise (as seen on screen) from the ray through the
//   start point to the ray through the end point.
// - TextOut places the text so that its aligned reference point is (x, y).
// - A fresh canvas has the black pen, the white brush, the system font, black
//   text on an opaque white background, TA_LEFT | TA_TOP and the current
//   position at (0, 0).

#include <memory>
#include <string_view>

#include "platform/canvas_types.h"

namespace platform {

class Canvas {
  public:
    virtual ~Canvas() = default;
    Canvas() = default;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Selection: each returns what was selected before.
    virtual Pen SelectPen(const Pen& pen) = 0;
    virtual Brush SelectBrush(const Brush& brush) = 0;
    virtual FontSpec SelectFont(const FontSpec& font) = 0;

    virtual unsigned SetTextAlign(unsigned align) = 0;
    virtual Color SetTextColor(Color color) = 0;
    virtual Color SetBkColor(Color color) = 0;
    virtual BkMode SetBkMode(BkMode mode) = 0;

    // Metrics of the selected font.
    virtual TextMetrics GetTextMetrics() = 0;
    virtual TextExtent GetTextExtent(std::string_view text) = 0;

    // Text is taken byte for byte as Latin-1.
    virtual void TextOut(int x, int y, std::string_view text) = 0;

    virtual void MoveTo(int x, int y) = 0;
    // A line in the selected pen from the current position; it becomes the new
    // current position.
    virtual void LineTo(int x, int y) = 0;

    // Outline in the pen, inside filled with the brush.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
                     int yEnd) = 0;

    // Fills the rectangle with the selected brush, no outline (pattern copy).
    virtual void PatBlt(int x, int y, int width, int height) = 0;

    // A memory surface of the given size that this canvas can copy to and from
    // with BitBlt. Its content is undefined until drawn.
    virtual std::unique_ptr<Canvas> CreateCompatibleCanvas(int width, int height) = 0;

    // Copies width x height pixels from source at (sourceX, sourceY) to
    // (x, y), replacing what was there. Parts of the source rectangle outside
    // the source are not copied. Returns false when nothing could be copied
    // (a source that cannot be read back, such as a printer page).
    virtual bool BitBlt(int x, int y, int width, int height, Canvas& source, int sourceX,
                        int sourceY) = 0;
};

}  // namespace platform
