#pragma once

#include <functional>
#include <string>

#include "datalog/playback.h"

namespace widgets {
class TrendChart;
}

namespace app {

// Playback shows recorded samples through the same strip chart and gauges
// as live monitoring: these adapters hand the session the main window's
// chart, its live registers and its status bar.
class ChartForPlayback : public datalog::PlaybackChart {
  public:
    explicit ChartForPlayback(widgets::TrendChart& chart) : chart_(chart) {}

    int windowLength() const override;
    void clear() override;
    void advanceWithTime(std::time_t recorded) override;
    void setSample(double value, int trace) override;
    void addMarker(const std::string& label, const std::string& tooltip) override;
    void setCursor(int index) override;

  private:
    widgets::TrendChart& chart_;
};

class GaugesForPlayback : public datalog::PlaybackDisplay {
  public:
    GaugesForPlayback(std::function<void(const datalog::LiveRegisters&)> show,
                      std::function<void(const std::string&)> status)
        : show_(std::move(show)), status_(std::move(status)) {}

    void showRegisters(const datalog::LiveRegisters& registers) override { show_(registers); }
    void showSoftwareVersion(const std::string& text) override { status_(text); }

  private:
    std::function<void(const datalog::LiveRegisters&)> show_;
    std::function<void(const std::string&)> status_;
};

}  // namespace app
