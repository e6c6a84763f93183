#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.h"
#include "app/link/run_driver.h"
#include "app/link/valve_reader.h"
#include "app/link/valve_writer.h"
#include "settings/download_plan.h"

namespace app {

// What became of a download.
struct DownloadReport {
    enum class Result {
        Completed,    // every change written, stored and read back as sent
        NotReadBack,  // stored, but the valve does not hold what was sent, or could not say
        Stopped,      // a write failed or the run was stopped: nothing stored
        NotStarted,   // the backup could not be saved: nothing sent
    };
    Result result = Result::NotStarted;
    std::string text;  // what happened, for a status line
    std::string backupPath;
    std::vector<settings::RunWord> confirmed;  // the words the valve confirmed, in order
    // After a stop: the words that may differ from the backup now (those the
    // valve holds changed, as read after the stop; every word tried when it
    // could not be read).
    std::vector<int> changed;
    bool silent = false;  // the controller stopped answering
    bool stopRequested = false;
    std::vector<settings::WordDifference> readBackDifferences;  // sent, read back
    settings::SettingsImage readBack{};  // the block after the store, when read

    bool succeeded() const { return result == Result::Completed; }
    bool restorable() const { return result == Result::Stopped && !changed.empty(); }
};

struct RestoreReport {
    bool ok = false;
    std::string text;
    std::vector<settings::RunWord> restored;
};

// A download into a valve, the same for the dialog and the command line:
// the valve's settings are saved as a backup file first, then the plan's
// changes go out one confirmed write at a time at the download pace, the
// store command follows only when every one was confirmed, and the block is
// read back and compared with what was sent. A run that stops sends nothing
// more; restore() then writes the backup's values of the words it changed.
class DownloadRunner {
  public:
    struct Config {
        int paceMs = kDownloadPaceMs;
        std::string backupFolder;  // NVLLiquidValve/backups
    };
    struct Events {
        std::function<void(int written, int total)> progress;
        // A word the valve confirmed, written or restored.
        std::function<void(const settings::RunWord&)> wordConfirmed;
        std::function<void(const std::string&)> phase;  // "Reading the settings back..."
        std::function<void(const DownloadReport&)> finished;
    };

    DownloadRunner(ValveWriter& writer, ValveReader& reader, const Clock& clock, Config config);

    // Saves the backup and starts the run. `finished` is called once (at once
    // when the backup cannot be saved). The plan must have something to
    // write.
    void start(const settings::DownloadPlan& plan, Events events);
    // Stops after the write under way has its answer; `finished` follows.
    void stop();
    bool running() const { return running_; }

    // After a stopped run: writes the backup's values of the words it
    // changed, each confirmed and journalled, without a store command (the
    // valve's stored settings were never replaced).
    void restore(const DownloadReport& stopped, std::function<void(const RestoreReport&)> done);

  private:
    bool saveBackup(std::string& error);
    void onRunFinished(const settings::WriteRun& run);
    void readBack();
    void afterStop(const settings::WriteRun& run);
    void finish();

    ValveWriter& writer_;
    ValveReader& reader_;
    const Clock& clock_;
    Config config_;
    RunDriver driver_;
    settings::DownloadPlan plan_;
    settings::SettingsImage image_{};
    Events events_;
    DownloadReport report_;
    bool running_ = false;
    QObject context_;  // what deferred calls are tied to: they die with the runner
};

// The backup's file name in `folder`, made unique when a backup of the same
// second is there already.
std::string backupPathFor(const std::string& folder, int serialNumber,
                          const datalog::ClockReading& when);

}  // namespace app
