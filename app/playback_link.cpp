#include "app/playback_link.h"

#include "widgets/trend_chart.h"

namespace app {

int ChartForPlayback::windowLength() const {
    return chart_.WindowLength();
}

void ChartForPlayback::clear() {
    chart_.Clear();
}

void ChartForPlayback::advanceWithTime(std::time_t recorded) {
    chart_.AdvanceWithTime(recorded);
}

void ChartForPlayback::setSample(double value, int trace) {
    chart_.SetSample(value, trace);
}

void ChartForPlayback::setCursor(int index) {
    chart_.SetCursor(index);
}

}  // namespace app
