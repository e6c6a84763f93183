#pragma once

// Pens and brushes made for one drawing step: selected for the life of the
// scope, and the previous one selected again when the step ends.

#include "platform/canvas.h"

namespace platform {

class ScopedPen {
  public:
    ScopedPen(Canvas& canvas, const Pen& pen) : canvas_(canvas), previous_(canvas.SelectPen(pen)) {}
    ~ScopedPen() { canvas_.SelectPen(previous_); }
    ScopedPen(const ScopedPen&) = delete;
    ScopedPen& operator=(const ScopedPen&) = delete;

  private:
    Canvas& canvas_;
    Pen previous_;
};

class ScopedBrush {
  public:
    ScopedBrush(Canvas& canvas, const Brush& brush)
        : canvas_(canvas), previous_(canvas.SelectBrush(brush)) {}
    ~ScopedBrush() { canvas_.SelectBrush(previous_); }
    ScopedBrush(const ScopedBrush&) = delete;
    ScopedBrush& operator=(const ScopedBrush&) = delete;

  private:
    Canvas& canvas_;
    Brush previous_;
};

}  // namespace platform
