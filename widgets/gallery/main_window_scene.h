#pragma once

// The main window's widgets set up as the main window sets them up (four
// dials, four bars, the eight-trace strip chart) with representative values,
// painted as one off-screen frame. The gallery renders it for people to look
// at and the benchmark times it; it is not the main window itself.

#include <QSize>
#include <array>

#include "platform/canvas.h"
#include "widgets/bar_gauge.h"
#include "widgets/dial_gauge.h"
#include "widgets/trend_chart.h"

namespace widgets::gallery {

struct LiveValues {
    std::array<double, 4> dials{900, 610, 42.5, 120.3};  // psig, psig, psid, psig
    std::array<double, 4> bars{1250, 1180, 55.5, 54.2};  // PPH, PPH, %, %
};

class MainWindowScene {
  public:
    explicit MainWindowScene(QSize client, bool zoomed = false);

    // A full window of samples on every trace: smooth curves with a stretch
    // above and below range on two of them.
    void fillChartWindow();

    // One frame: background, bars, dial faces, needles, and the chart's
    // background, axis and traces.
    void paint(platform::Canvas& dc);

    LiveValues values;
    std::array<DialGauge, 4> dials;
    std::array<BarGauge, 4> bars;
    TrendChart chart;

  private:
    void setUpDials(QSize client);
    void setUpBars(QSize client);
    void setUpChart(QSize client);

    QSize client_;
    bool zoomed_ = false;
};

// The dial size the main window gives its dials for a client size.
std::int16_t dialSizeFor(QSize client);

}  // namespace widgets::gallery
