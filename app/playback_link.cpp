#include "app/playback_link.h"

#include "widgets/trend_chart.h"

namespace app {

int ChartForPlayback::windowLength() const {
    return chart_.WindowLength();
}

void ChartForPlayback::clear() {
    chart_.Clear();
}

// The time goes into the column the record's samples go into, so the date
// over the cursor and the time labels belong to the records drawn there.
// A cleared chart's first column stays without samples (record i is drawn
// in column i + 1); it takes the first record's time, so that the left end
// of the plot is labelled as it is live.
void ChartForPlayback::advanceWithTime(std::time_t recorded) {
    const widgets::ChartSamples& samples = chart_.samples();
    if (samples.count() == 0 && samples.timestamp(0) == 0) {
        chart_.StampTimeAt(recorded);
    }
    chart_.Advance();
    chart_.StampTimeAt(recorded);
}

void ChartForPlayback::setSample(double value, int trace) {
    chart_.SetSample(value, trace);
}

void ChartForPlayback::addMarker(const std::string& label, const std::string& tooltip) {
    chart_.AddMarker(label, tooltip);
}

void ChartForPlayback::setCursor(int index) {
    chart_.SetCursor(index);
}

}  // namespace app
