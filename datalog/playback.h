#pragma once

// Playback of a recorded log file on the main window's strip chart and
// gauges, without any dialog: loading one screenful ("window") of records
// into the chart, and the position logic the playback dialog drives with its
// slider, its buttons and its timer.
//
// Windows: with a chart of L columns, position p loads block p / L, that is
// records (p / L) x L up to (p / L) x L + L (L + 1 records, so neighbouring
// windows share one record). Moving inside the loaded window never reads the
// file.
//
// The session shows every position as soon as it changes: the gauges get the
// record's registers and the chart's cursor moves onto its column before the
// main window is asked to repaint, so a frame never mixes two records.

#include <climits>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "datalog/change_mark.h"
#include "datalog/live_sample.h"
#include "datalog/log_reader.h"

namespace datalog {

// What playback needs of the strip chart.
class PlaybackChart {
  public:
    virtual ~PlaybackChart() = default;
    virtual int windowLength() const = 0;  // sample columns on one screen
    virtual void clear() = 0;
    // Starts the next column, stamped with the record's time; the record's
    // samples and markers that follow go into it.
    virtual void advanceWithTime(std::time_t recorded) = 0;
    virtual void setSample(double value, int trace) = 0;
    // A change marker on the newest column.
    virtual void addMarker(const std::string& label, const std::string& tooltip) = 0;
    virtual void setCursor(int index) = 0;
};

// The marks of a played file (its valve and hour), by the file's path.
using ChangeMarkSource = std::function<std::vector<ChangeMark>(const std::string& path)>;

// What playback shows outside the chart: the registers the gauges read and
// the status bar's software version text.
class PlaybackDisplay {
  public:
    virtual ~PlaybackDisplay() = default;
    virtual void showRegisters(const LiveRegisters& registers) = 0;
    virtual void showSoftwareVersion(const std::string& text) = 0;
};

// "Software Ver : 2.8" for register 11 = 28.
std::string softwareVersionText(const LiveRegisters& registers);

// The records now in the chart: records[i] is file record first + i.
struct LoadedWindow {
    int first = 0;
    int last = 0;  // first + records.size() - 1
    std::vector<LiveSample> records;
};

struct WindowLoadResult {
    LogFileError error = LogFileError::None;
    int lastIndex = 0;  // the file's last record index (record count - 1)
};

// Loads the window holding `position` from the file into the chart (cleared
// first) and `window`, and shows the window's last record on `display`.
// A mark goes on the last record at or before its time (marks, by time,
// between two records go on the earlier one; after the file's last record,
// within its second). On an error nothing is changed. The chart's time axis
// never runs backwards: a record whose time is before the previous record's
// (a clock set back) is charted in its place in the file with the previous
// record's time; the gauges still show its own values.
WindowLoadResult loadPlaybackWindow(const std::string& path, int position, PlaybackChart& chart,
                                    PlaybackDisplay& display, LoadedWindow& window,
                                    const std::vector<ChangeMark>& marks = {});

// The position logic of the playback dialog. The dialog calls the operation
// that matches the user's action, then (re)starts or stops its timer with
// timerIntervalMs() and repaints the main window. Every operation that moves
// the position shows the new one (showPosition) before it returns.
class PlaybackSession {
  public:
    enum class Motion { Paused, Forward, FastForward, FastBackward };

    PlaybackSession(PlaybackChart& chart, PlaybackDisplay& display);

    // Where the change marks of a file come from (none without a source).
    // Asked once per file opened.
    void setChangeMarkSource(ChangeMarkSource source) { markSource_ = std::move(source); }

    // Open File: checks the whole file as the CSV export does
    // (checkLogFile), loads the window for position 0 and starts at
    // position 0; the motion is kept. On an error the previous file (if any)
    // stays, and errorText() says why.
    LogFileError openFile(const std::string& path);
    // Why the last openFile failed, naming the record where that helps;
    // empty after a success.
    const std::string& errorText() const { return errorText_; }

    // The slider was moved to `position` (held within the file's records).
    LogFileError moveTo(int position);

    // Play (one record per 100 ms), >> and << (one record per 5 ms) and ||.
    // Without a file they do nothing.
    void play();
    void fastForward();
    void fastBackward();
    void pause();
    // Stop: pauses and goes back to record 1.
    LogFileError stop();

    // One tick of the dialog's timer. Forward play that has reached the last
    // record rewinds to record 1 and pauses; backward play stops at record 0.
    LogFileError tick();

    // 0 when the timer should not run.
    int timerIntervalMs() const;

    // Shows the record at the position on the gauges and the status bar and
    // puts the chart's cursor on its column. The operations above call it;
    // calling it again changes nothing.
    void showPosition();

    bool hasFile() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    Motion motion() const { return motion_; }
    int position() const { return position_; }
    int lastIndex() const { return lastIndex_; }
    const LoadedWindow& window() const { return window_; }
    // How often a window was read from a file.
    int windowLoads() const { return windowLoads_; }
    const std::vector<ChangeMark>& changeMarks() const { return marks_; }

  private:
    LogFileError positionChanged();
    WindowLoadResult load(const std::string& path, int position,
                          const std::vector<ChangeMark>& marks);

    PlaybackChart& chart_;
    PlaybackDisplay& display_;
    std::string path_;
    std::string errorText_;
    LoadedWindow window_;
    LiveRegisters shown_;  // what the display was last given
    ChangeMarkSource markSource_;
    std::vector<ChangeMark> marks_;  // of the open file, by time
    Motion motion_ = Motion::Paused;
    int position_ = 0;
    int lastIndex_ = 0;
    int windowLoads_ = 0;
};

// Where the Open File dialog starts: the data folder the first time in a
// run, then the folder of the file chosen last.
class PlaybackStartFolder {
  public:
    std::string folder() const;
    void remember(const std::string& chosenFilePath);

  private:
    std::string last_;
};

}  // namespace datalog
