#pragma once

#include "widgets/layered_frame.h"
#include "widgets/trend_chart.h"

namespace widgets {

// A strip chart's traces as the growing layer of a layered frame: between
// full paints they only grow to the right, and the cursor line stays under
// their restored background, in the kept frame and now. Its marks are the
// chart's change-marker labels.
class TrendChartGrowth : public GrowingLayer {
  public:
    explicit TrendChartGrowth(TrendChart& chart) : chart_(chart) {}

    platform::PixelRect area() const override;
    bool growsInPlace() const override;
    platform::PixelRect paintNew(platform::Canvas& canvas) override;
    void kept() override;
    unsigned marksRevision() const override { return chart_.markers().revision(); }

  private:
    TrendChart& chart_;
    int paintedCount_ = 0;          // samples the kept frame shows
    bool cursorLineShown_ = false;  // in the kept frame
};

}  // namespace widgets
