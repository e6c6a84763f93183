#include "widgets/chart_samples.h"

#include <algorithm>
#include <cmath>

#include "widgets/scaling.h"

namespace widgets {

ChartSamples::ChartSamples()
    : sample_(static_cast<std::size_t>(kTraces * kMinimumCapacity), kEmpty),
      status_(static_cast<std::size_t>(kTraces * kMinimumCapacity), SampleStatus::NoData),
      timestamp_(static_cast<std::size_t>(kMinimumCapacity), 0) {}

void ChartSamples::setWindow(int window) {
    window_ = window;
    const int needed = window + 1;
    if (needed <= stride_) {
        return;
    }
    // Grow every trace row; the new indices have no data yet.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(kTraces * needed), kEmpty);
    std::vector<SampleStatus> statuses(static_cast<std::size_t>(kTraces * needed),
                                       SampleStatus::NoData);
    for (int k = 0; k < kTraces; ++k) {
        const auto from = static_cast<std::ptrdiff_t>(k) * stride_;
        const auto to = static_cast<std::ptrdiff_t>(k) * needed;
        std::copy_n(sample_.begin() + from, stride_, samples.begin() + to);
        std::copy_n(status_.begin() + from, stride_, statuses.begin() + to);
    }
    sample_ = std::move(samples);
    status_ = std::move(statuses);
    timestamp_.resize(static_cast<std::size_t>(needed), 0);
    stride_ = needed;
}

bool ChartSamples::store(int trace, double scaled) {
    if (!contains(trace, count_)) {
        return false;
    }
    const std::size_t i = at(trace, count_);
    if (std::isnan(scaled)) {
        sample_[i] = kEmpty;
        status_[i] = SampleStatus::NoData;
        return true;
    }
    // The status comes from the whole value, so a value far out of range can
    // never wrap around into the valid band.
    const double s = std::trunc(scaled);
    sample_[i] = toPixel(s);
    status_[i] = s > kEmpty ? SampleStatus::BelowRange
                 : s < 0    ? SampleStatus::AboveRange
                            : SampleStatus::Valid;
    return true;
}

void ChartSamples::stamp(std::time_t time) {
    if (count_ >= 0 && count_ < capacity()) {
        timestamp_[static_cast<std::size_t>(count_)] = time;
    }
}

void ChartSamples::advance() {
    ++count_;
    if (count_ > window_) {
        clear();
        count_ = 0;
    }
    markers_.dropColumn(count_);
    cursor_ = count_;
}

void ChartSamples::clear() {
    std::fill(sample_.begin(), sample_.end(), kEmpty);
    std::fill(status_.begin(), status_.end(), SampleStatus::NoData);
    // The times go with the samples they stamped: kept, they would label the
    // empty columns of a new pass (or of a played-back file) with times of
    // a pass nobody sees any more, out of order.
    std::fill(timestamp_.begin(), timestamp_.end(), 0);
    markers_.clear();
    cursor_ = 0;
    count_ = 0;
    drawnUpTo_ = 0;
}

void ChartSamples::addMarker(std::string_view label, std::string_view tooltip) {
    markers_.add(count_, label, tooltip);
}

bool ChartSamples::setCursor(int index) {
    if (index < 0 || index > window_ || index >= stride_) {
        return false;
    }
    cursor_ = index;
    return true;
}

}  // namespace widgets
