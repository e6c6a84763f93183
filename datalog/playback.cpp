#include "datalog/playback.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/folders.h"

namespace datalog {

namespace {

constexpr int kPlayIntervalMs = 100;
constexpr int kFastIntervalMs = 5;
// Where Stop and the end of forward play put the position.
constexpr int kRewindPosition = 1;

}  // namespace

std::string softwareVersionText(const LiveRegisters& registers) {
    char text[40];
    std::snprintf(text, sizeof text, "Software Ver : %.1f",
                  softwareVersion(registers[reg::kSoftwareVersion]));
    return text;
}

namespace {

// The marks from `from` up to (not including) `to`, in a list sorted by time.
std::pair<std::vector<ChangeMark>::const_iterator, std::vector<ChangeMark>::const_iterator>
marksBetween(const std::vector<ChangeMark>& marks, std::time_t from, std::time_t to) {
    const auto byTime = [](const ChangeMark& mark, std::time_t t) { return mark.when < t; };
    const auto first = std::lower_bound(marks.begin(), marks.end(), from, byTime);
    const auto last = to > from ? std::lower_bound(first, marks.end(), to, byTime) : first;
    return {first, last};
}

}  // namespace

WindowLoadResult loadPlaybackWindow(const std::string& path, int position, PlaybackChart& chart,
                                    PlaybackDisplay& display, LoadedWindow& window,
                                    const std::vector<ChangeMark>& marks) {
    LogFileReader reader(path);
    if (reader.error() != LogFileError::None) {
        return {reader.error(), 0};
    }
    // A chart always has columns; a zero length would divide by zero below.
    const int length = std::max(1, chart.windowLength());
    const int first = std::max(0, position) / length * length;
    std::vector<LiveSample> records;
    reader.read(first, static_cast<std::size_t>(length) + 1, records);

    // The chart's columns after its cleared start hold `length` records; the
    // one more record kept (the first of the next window) would run the chart
    // past its end, which clears it and would leave that record alone on it.
    const std::size_t charted = std::min(records.size(), static_cast<std::size_t>(length));
    std::time_t axis = 0;
    for (std::size_t i = 0; i < charted; ++i) {
        if (i == 0) {
            chart.clear();
        }
        // A record older than the one before it (the PC's clock was set
        // back) keeps its place in the file's order and takes the time of
        // the record before it: the time axis never runs backwards.
        const auto recorded = static_cast<std::time_t>(records[i].time);
        axis = i == 0 ? recorded : std::max(axis, recorded);
        chart.advanceWithTime(axis);
        const TraceValues traces = recordedTraceValues(records[i].registers);
        for (int trace = 0; trace < kTraceCount; ++trace) {
            chart.setSample(traces[static_cast<std::size_t>(trace)], trace);
        }
        // Up to the next record's time; the file's last record takes its
        // own second.
        const std::time_t next =
            i + 1 < records.size() ? static_cast<std::time_t>(records[i + 1].time) : recorded + 1;
        const auto [fromMark, endMark] = marksBetween(marks, recorded, next);
        for (auto mark = fromMark; mark != endMark; ++mark) {
            chart.addMarker(mark->label, mark->tooltip);
        }
    }
    if (!records.empty()) {
        display.showRegisters(records.back().registers);
        display.showSoftwareVersion(softwareVersionText(records.back().registers));
    }

    window.first = first;
    window.last = first + static_cast<int>(records.size()) - 1;
    window.records = std::move(records);
    // Positions are slider values (int); a file beyond that many records is
    // played up to the last position an int can hold.
    const std::int64_t lastIndex = std::min<std::int64_t>(reader.recordCount() - 1, INT_MAX - 1);
    return {LogFileError::None, static_cast<int>(lastIndex)};
}

PlaybackSession::PlaybackSession(PlaybackChart& chart, PlaybackDisplay& display)
    : chart_(chart), display_(display) {}

WindowLoadResult PlaybackSession::load(const std::string& path, int position,
                                       const std::vector<ChangeMark>& marks) {
    ++windowLoads_;
    const WindowLoadResult result =
        loadPlaybackWindow(path, position, chart_, display_, window_, marks);
    if (result.error == LogFileError::None && !window_.records.empty()) {
        shown_ = window_.records.back().registers;
    }
    return result;
}

LogFileError PlaybackSession::openFile(const std::string& path) {
    // The whole file is checked first, as the CSV export checks it: a file
    // that is no log is refused, whatever its size.
    {
        LogFileReader reader(path);
        const LogCheck check = checkLogFile(reader);
        errorText_ = check.text;
        if (!check.ok()) {
            return check.error;
        }
    }
    std::vector<ChangeMark> marks = markSource_ ? markSource_(path) : std::vector<ChangeMark>{};
    std::stable_sort(marks.begin(), marks.end(),
                     [](const ChangeMark& a, const ChangeMark& b) { return a.when < b.when; });
    const WindowLoadResult result = load(path, 0, marks);
    errorText_ = logFileErrorText(result.error);
    if (result.error != LogFileError::None) {
        return result.error;
    }
    path_ = path;
    marks_ = std::move(marks);
    lastIndex_ = result.lastIndex;
    position_ = 0;
    showPosition();
    return LogFileError::None;
}

LogFileError PlaybackSession::positionChanged() {
    const bool insideWindow =
        window_.first <= position_ && position_ < window_.last && position_ < lastIndex_;
    if (!insideWindow) {
        const WindowLoadResult result = load(path_, position_, marks_);
        if (result.error != LogFileError::None) {
            return result.error;
        }
    }
    showPosition();
    return LogFileError::None;
}

LogFileError PlaybackSession::moveTo(int position) {
    if (!hasFile()) {
        return LogFileError::None;
    }
    position_ = std::clamp(position, 0, lastIndex_);
    return positionChanged();
}

void PlaybackSession::play() {
    if (hasFile()) {
        motion_ = Motion::Forward;
    }
}

void PlaybackSession::fastForward() {
    if (hasFile()) {
        motion_ = Motion::FastForward;
    }
}

void PlaybackSession::fastBackward() {
    if (hasFile()) {
        motion_ = Motion::FastBackward;
    }
}

void PlaybackSession::pause() {
    motion_ = Motion::Paused;
}

LogFileError PlaybackSession::stop() {
    motion_ = Motion::Paused;
    if (!hasFile()) {
        return LogFileError::None;
    }
    // Record 1, or record 0 in a file of one record.
    position_ = std::min(kRewindPosition, lastIndex_);
    return positionChanged();
}

LogFileError PlaybackSession::tick() {
    switch (motion_) {
        case Motion::Paused:
            return LogFileError::None;
        case Motion::FastBackward:
            if (position_ <= 0) {
                // The first record: backward play ends here.
                position_ = 0;
                motion_ = Motion::Paused;
                return LogFileError::None;
            }
            --position_;
            return positionChanged();
        case Motion::Forward:
        case Motion::FastForward:
            if (position_ < lastIndex_) {
                ++position_;
                return positionChanged();
            }
            return stop();
    }
    return LogFileError::None;
}

int PlaybackSession::timerIntervalMs() const {
    switch (motion_) {
        case Motion::Paused:
            return 0;
        case Motion::Forward:
            return kPlayIntervalMs;
        case Motion::FastForward:
        case Motion::FastBackward:
            return kFastIntervalMs;
    }
    return 0;
}

void PlaybackSession::showPosition() {
    const std::int64_t slot = std::int64_t{position_} - window_.first;
    if (slot < 0 || slot >= static_cast<std::int64_t>(window_.records.size())) {
        return;
    }
    shown_ = window_.records[static_cast<std::size_t>(slot)].registers;
    display_.showRegisters(shown_);
    display_.showSoftwareVersion(softwareVersionText(shown_));
    // The chart's first column is left empty: record i is drawn in column i + 1.
    chart_.setCursor(static_cast<int>(slot) + 1);
}

std::string PlaybackStartFolder::folder() const {
    return last_.empty() ? platform::dataFolder() : last_;
}

void PlaybackStartFolder::remember(const std::string& chosenFilePath) {
    const std::size_t slash = chosenFilePath.rfind('/');
    if (slash != std::string::npos) {
        last_ = chosenFilePath.substr(0, slash + 1);
    }
}

}  // namespace datalog
