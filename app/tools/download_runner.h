#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/clock.h"
#include "app/link/run_driver.h"
#include "app/link/store_command.h"
#include "app/link/valve_reader.h"
#include "app/link/valve_writer.h"
#include "settings/download_plan.h"

namespace app {

// What became of a download.
struct DownloadReport {
    enum class Result {
        Completed,    // every change written, stored and read back as sent
        NotReadBack,  // stored, but the valve does not hold what was sent, or could not say
        Stopped,      // a write failed, the run was stopped, or the store was not confirmed
        NotStarted,   // the backup could not be saved: nothing sent
    };
    Result result = Result::NotStarted;
    std::string text;  // what happened, for a status line
    std::string backupPath;
    std::vector<settings::RunWord> confirmed;  // the words the valve confirmed, in order
    // The words that may differ from the backup now, over every attempt since
    // the backup was taken (as read after a stop; every word tried when the
    // valve could not be read).
    std::vector<int> changed;
    // No store was confirmed, yet the valve may have stored: a restore must
    // end with a confirmed store.
    bool storeInDoubt = false;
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
    // After a restore that did not complete: the words that still differ
    // from the backup (first: the backup's value, second: the valve's now).
    std::vector<settings::WordDifference> stillDiffering;
};

// A download into a valve, the same for the dialog and the command line:
// the valve's settings are saved as a backup file first, then the plan's
// changes go out one confirmed write at a time at the download pace, the
// store command follows only when every one was confirmed (sent again while
// the valve is read to hold the words written, when its echo is lost), and
// the block is read back and compared with what was sent. A run that stops
// sends nothing more; restore() then writes the backup's values of the words
// it changed.
//
// The first backup stays the restore point through retried downloads until
// the valve is restored or a download completes, so a retry that fails
// again can still put back everything changed since that backup.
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
    ~DownloadRunner();

    // Saves the backup (unless an earlier attempt's backup is still the
    // restore point) and starts the run. `finished` is called once (at once
    // when the backup cannot be saved). The plan must have something to
    // write.
    void start(const settings::DownloadPlan& plan, Events events);
    // Stops after the write under way has its answer; `finished` follows.
    void stop();
    bool running() const { return running_; }

    // Something changed since the restore point was taken: restore() can put
    // it back.
    bool restorable() const { return restorePoint_ && !restorePoint_->changed.empty(); }
    const std::string& restorePointPath() const;

    // Writes the restore point's values of the words changed since it was
    // taken, each confirmed and journalled; when a store may have happened
    // meanwhile, the restored words are stored too.
    void restore(std::function<void(const RestoreReport&)> done);

  private:
    struct RestorePoint {
        std::string backupPath;
        settings::SettingsImage image{};
        std::set<int> changed;
        bool storeInDoubt = false;
    };

    bool saveBackup(std::string& error);
    void onRunFinished(const settings::WriteRun& run);
    void store();
    void readBack();
    void afterStop(const settings::WriteRun& run, const std::string& why);
    void restored(const settings::WriteRun& run, std::vector<settings::RunWord> words,
                  std::function<void(const RestoreReport&)> done);
    // Ends a restore that left the valve with the backup's values: stores
    // them when the download may have been stored.
    void storeRestored(RestoreReport report, std::function<void(const RestoreReport&)> done);
    void reportRestore(RestoreReport report, std::function<void(const RestoreReport&)> done);
    void finish();

    ValveWriter& writer_;
    ValveReader& reader_;
    const Clock& clock_;
    Config config_;
    RunDriver driver_;
    StoreCommand store_;
    settings::DownloadPlan plan_;
    settings::SettingsImage image_{};
    Events events_;
    DownloadReport report_;
    std::optional<RestorePoint> restorePoint_;
    bool running_ = false;
    QObject context_;  // what deferred calls are tied to: they die with the runner
};

// The backup's file name in `folder`, made unique when a backup of the same
// second is there already.
std::string backupPathFor(const std::string& folder, int serialNumber,
                          const datalog::ClockReading& when);

}  // namespace app
