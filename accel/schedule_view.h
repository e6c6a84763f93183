#pragma once

// What the Acceleration Schedule window draws: its own schedule chart with
// the light-off line, the schedule curve the settings allow, and the live
// operating point (feedback and demand) from the last live block, with a
// notice when the controller has stopped answering.

#include <optional>
#include <string>

#include "accel/schedule_curves.h"
#include "datalog/live_values.h"
#include "platform/canvas.h"
#include "widgets/schedule_chart.h"

namespace accel {

class ScheduleView {
  public:
    ScheduleView();

    void setInputs(const ScheduleInputs& inputs) { inputs_ = inputs; }
    const ScheduleInputs& inputs() const { return inputs_; }

    // The last live block received; the legend shows its values.
    void setLive(const datalog::LiveRegisters& live);
    const std::optional<datalog::LiveRegisters>& live() const { return live_; }

    // A line of text above the plot; empty for none.
    void setNotice(std::string notice) { notice_ = std::move(notice); }
    const std::string& notice() const { return notice_; }

    void paint(platform::Canvas& dc, int width, int height);

    const widgets::ScheduleChart& chart() const { return chart_; }

  private:
    widgets::ScheduleChart chart_;
    ScheduleInputs inputs_;
    std::optional<datalog::LiveRegisters> live_;
    std::string notice_;
    int width_ = -1;
    int height_ = -1;
};

}  // namespace accel
