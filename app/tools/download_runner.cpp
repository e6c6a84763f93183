/*
 * Runs a download into a valve and the restore that undoes it. start saves a backup file once per
 * restore point, sets the writer's serial number and hands the plan's words to the driver. Each
 * end-of-run callback is deferred through a zero timer on context_ and continues in onRunFinished,
 * which goes on to store() and readBack(), or to afterStop(). restore() writes the restore point's
 * values of the changed words, and restored, storeRestored and reportRestore finish it.
 * restorePoint_ is kept across attempts: its changed set grows with each download, shrinks with
 * each confirmed restore write, and is dropped after a confirmed store or a successful restore.
 */
#include "app/tools/download_runner.h"

#include <sys/stat.h>

#include <QTimer>
#include <map>
#include <memory>

#include "platform/folders.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"
#include "settings/settings_file_check.h"

namespace app {

namespace {

bool exists(const std::string& path) {
    // lstat also counts a dangling symbolic link as a name that is taken.
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string countText(std::size_t n, const char* one, const char* many) {
    // For example, countText(1, "setting", "settings") gives "1 setting", and a count of 3 gives
    // "3 settings".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string backupPathFor(const std::string& folder, int serialNumber,
                          const datalog::ClockReading& when) {
    const std::string name = settings::backupFileName(serialNumber, when.year, when.month, when.day,
                                                      when.hour, when.minute, when.second);
    std::string path = folder + "/" + name;
    // The name is taken to end in four characters; if "X.dat" exists the loop tries "X_2.dat",
    // then "X_3.dat", until a name is free.
    const std::string stem = path.substr(0, path.size() - 4);  // without ".dat"
    for (int n = 2; exists(path); ++n) {
        path = stem + "_" + std::to_string(n) + ".dat";
    }
    return path;
}

DownloadRunner::DownloadRunner(ValveWriter& writer, ValveReader& reader, const Clock& clock,
                               Config config)
    : writer_(writer),
      reader_(reader),
      clock_(clock),
      config_(std::move(config)),
      driver_(writer, clock, config_.paceMs),
      store_(writer, reader) {}

DownloadRunner::~DownloadRunner() = default;

const std::string& DownloadRunner::restorePointPath() const {
    // A static empty string keeps the returned reference valid when there is no restore point.
    static const std::string none;
    return restorePoint_ ? restorePoint_->backupPath : none;
}

bool DownloadRunner::saveBackup(std::string& error) {
    if (!platform::makeFolders(config_.backupFolder)) {
        error = "the folder " + config_.backupFolder + " could not be made";
        return false;
    }
    // The file is named after the serial number in the plan's valve image, which is also the image
    // the backup holds.
    const int serial = plan_.valve[settings::word::kSerialNumber];
    std::string path = backupPathFor(config_.backupFolder, serial, clock_.now());
    if (!settings::writeSettingsFile(path, plan_.valve, plan_.settingsWordCount, error)) {
        error = path + ": " + error;
        return false;
    }
    // A new restore point starts with nothing changed and no store in doubt.
    restorePoint_ = RestorePoint{path, plan_.valve, {}, false};
    return true;
}

void DownloadRunner::start(const settings::DownloadPlan& plan, Events events) {
    plan_ = plan;
    image_ = plan.valve;
    events_ = std::move(events);
    // The report is reset for each attempt, so confirmed lists only this attempt's words, while
    // restorePoint_ carries over.
    report_ = {};
    running_ = true;
    // A retry keeps the first backup: the valve is half-written now, and
    // what it held before the first attempt is what a restore puts back.
    std::string error;
    if (!restorePoint_ && !saveBackup(error)) {
        report_.result = DownloadReport::Result::NotStarted;
        report_.text = "The valve's settings could not be saved as a backup (" + error +
                       "). Nothing was written to the valve.";
        finish();
        return;
    }
    report_.backupPath = restorePoint_->backupPath;
    // Read from the valve just now: the journal is the valve's own.
    writer_.setSerialNumber(plan.valve[settings::word::kSerialNumber]);
    settings::WriteRun run(plan.runWords(), plan.settingsWordCount, false);
    // A refused run ends as NotStarted after the backup was saved; the restore point has an empty
    // changed set then, so restorable() stays false.
    if (!run.refusal().empty()) {
        report_.result = DownloadReport::Result::NotStarted;
        report_.text = run.refusal();
        finish();
        return;
    }
    // The driver writes into image_, a copy of the valve's image, and never into the plan.
    driver_.start(std::move(run), image_,
                  {[this](const settings::RunWord& w) {
                       report_.confirmed.push_back(w);
                       if (events_.wordConfirmed) {
                           events_.wordConfirmed(w);
                       }
                   },
                   events_.progress,
                   [this](const settings::WriteRun& ended) {
                       // Out of the driver's own call first: what follows may
                       // start the driver again.
                       QTimer::singleShot(0, &context_, [this, ended] { onRunFinished(ended); });
                   }});
}

// stop only flags the report and asks the driver to stop; the result still arrives through
// onRunFinished.
void DownloadRunner::stop() {
    if (!running_) {
        return;
    }
    report_.stopRequested = true;
    driver_.stop();
}

void DownloadRunner::onRunFinished(const settings::WriteRun& run) {
    if (!run.succeeded()) {
        afterStop(run, run.failureText());
        return;
    }
    // On success every confirmed word joins the restore point's changed set before the stop and
    // the store are considered.
    for (const auto& w : report_.confirmed) {
        restorePoint_->changed.insert(w.word);
    }
    // The stop flag can be set when the driver has already confirmed the last word; the run then
    // succeeds but is not stored.
    if (report_.stopRequested) {
        // Stopped after the last word: nothing is stored.
        afterStop(run, countText(report_.confirmed.size(), "setting", "settings") +
                           " written, not stored: the download was stopped.");
        return;
    }
    store();
}

void DownloadRunner::store() {
    if (events_.phase) {
        events_.phase("Storing the settings in the valve...");
    }
    std::map<int, std::int32_t> expected;
    // The store command gets the confirmed values so it can check the valve against them when its
    // echo is lost.
    for (const auto& w : report_.confirmed) {
        expected[w.word] = w.value;
    }
    store_.run(expected, plan_.settingsWordCount, [this](const StoreOutcome& outcome) {
        if (outcome.stored()) {
            readBack();
            return;
        }
        report_.result = DownloadReport::Result::Stopped;
        // Only an Unknown store result puts the store in doubt, and the OR keeps that doubt on the
        // restore point across later attempts.
        report_.storeInDoubt = outcome.result == StoreOutcome::Result::Unknown;
        restorePoint_->storeInDoubt = restorePoint_->storeInDoubt || report_.storeInDoubt;
        // changed comes from the restore point, so it covers every attempt since the backup, not
        // only this one.
        report_.changed.assign(restorePoint_->changed.begin(), restorePoint_->changed.end());
        report_.text = countText(report_.confirmed.size(), "setting", "settings") +
                       " written, not stored. " + outcome.text;
        finish();
    });
}

void DownloadRunner::readBack() {
    if (events_.phase) {
        events_.phase("Reading the settings back from the valve...");
    }
    // Stored: the valve keeps this download, and the backup is no longer a
    // restore point.
    restorePoint_.reset();
    // The read covers the plan's settings word count, the same range that was backed up.
    reader_.readSettings(plan_.settingsWordCount, [this](const ValveSnapshot& snapshot) {
        const std::string written =
            countText(report_.confirmed.size(), "setting", "settings") + " written and stored";
        // A failed read still leaves the download stored; it ends as NotReadBack and passes on
        // whether the controller was silent.
        if (!snapshot.ok) {
            report_.result = DownloadReport::Result::NotReadBack;
            report_.silent = snapshot.silent;
            report_.text = written + ", but not read back to check them. " + snapshot.error;
            finish();
            return;
        }
        report_.readBack = snapshot.image;
        // Only the confirmed words are compared with the block that was read back.
        report_.readBackDifferences =
            settings::readBackDifferences(report_.confirmed, snapshot.image);
        if (!report_.readBackDifferences.empty()) {
            report_.result = DownloadReport::Result::NotReadBack;
            report_.text = written;
            report_.text.append(", but the valve does not hold ")
                .append(countText(report_.readBackDifferences.size(), "of them", "of them"))
                .append(" as sent (sent -> read back):");
            for (const auto& difference : report_.readBackDifferences) {
                report_.text.append("\n").append(settings::describeChange(difference));
            }
            finish();
            return;
        }
        report_.result = DownloadReport::Result::Completed;
        report_.text = "Download is succefully completed.\n" + written + ", read back as sent.";
        finish();
    });
}

void DownloadRunner::afterStop(const settings::WriteRun& run, const std::string& why) {
    report_.result = DownloadReport::Result::Stopped;
    // Every word that went out may have changed, the one under way when the
    // run stopped included: a word without an echo may still have been
    // carried out. Reading the valve tells which did.
    std::vector<int> tried;
    // The words tried are those up to and including index written, capped at total: with 10 words
    // and 3 written, indexes 0 to 3 count, the last being the one under way.
    for (int i = 0; i < run.total() && i <= run.written(); ++i) {
        tried.push_back(run.words()[static_cast<std::size_t>(i)].word);
    }
    reader_.readSettings(plan_.settingsWordCount, [this, why, tried](const ValveSnapshot& now) {
        // silent is set only when the read failed and reported silence.
        report_.silent = !now.ok && now.silent;
        for (const int k : tried) {
            const auto i = static_cast<std::size_t>(k);
            // When the valve cannot be read, every tried word counts as changed; otherwise only
            // the words whose value differs from the backup's.
            if (!now.ok || !settings::sameSetting(now.image[i], restorePoint_->image[i])) {
                restorePoint_->changed.insert(k);
            }
            if (now.ok) {
                image_[i] = now.image[i];  // what the valve holds, for the journal
            }
        }
        report_.changed.assign(restorePoint_->changed.begin(), restorePoint_->changed.end());
        report_.storeInDoubt = restorePoint_->storeInDoubt;
        report_.text = (report_.silent ? "Communication Time-Out. Please try again.\n" : "") + why;
        finish();
    });
}

void DownloadRunner::restore(std::function<void(const RestoreReport&)> done) {
    // With nothing changed, the restore succeeds at once and sends nothing.
    if (!restorable()) {
        done({true, "Nothing to restore: the valve holds none of the download's values.", {}, {}});
        return;
    }
    std::vector<settings::RunWord> words;
    // std::set yields the words in ascending word order, each with the backup's value.
    for (const int k : restorePoint_->changed) {
        words.push_back({k, restorePoint_->image[static_cast<std::size_t>(k)]});
    }
    settings::WriteRun run(words, plan_.settingsWordCount, false);
    if (!run.refusal().empty()) {
        done({false, run.refusal(), {}, {}});
        return;
    }
    // The restore reuses the events of the last start, so confirmed words and progress reach the
    // same listeners.
    running_ = true;
    auto confirmed = std::make_shared<std::vector<settings::RunWord>>();
    driver_.start(std::move(run), image_,
                  {[this, confirmed](const settings::RunWord& w) {
                       confirmed->push_back(w);
                       // Each confirmed word leaves the changed set, so after a partial restore
                       // the set holds only words not yet confirmed.
                       restorePoint_->changed.erase(w.word);
                       if (events_.wordConfirmed) {
                           events_.wordConfirmed(w);
                       }
                   },
                   events_.progress,
                   [this, confirmed, done](const settings::WriteRun& ended) {
                       QTimer::singleShot(0, &context_, [this, ended, confirmed, done] {
                           restored(ended, *confirmed, done);
                       });
                   }});
}

void DownloadRunner::restored(const settings::WriteRun& run, std::vector<settings::RunWord> words,
                              std::function<void(const RestoreReport&)> done) {
    RestoreReport report;
    report.restored = words;
    if (!run.succeeded()) {
        report.text = "The restore stopped: " + run.failureText();
        // What still differs from the backup, as the valve says now. A word
        // whose echo was lost may have been carried out all the same.
        reader_.readSettings(plan_.settingsWordCount, [this, report,
                                                       done](const ValveSnapshot& now) mutable {
            // Only words still in the changed set are checked; the valve's value is used when it
            // was read, and image_ otherwise.
            for (const int k : restorePoint_->changed) {
                const auto i = static_cast<std::size_t>(k);
                const std::int32_t held = now.ok ? now.image[i] : image_[i];
                if (now.ok) {
                    image_[i] = held;
                }
                // An unreadable valve makes every remaining word count as still differing.
                if (!now.ok || !settings::sameSetting(held, restorePoint_->image[i])) {
                    report.stillDiffering.push_back({k, restorePoint_->image[i], held});
                }
            }
            if (!now.ok || !report.stillDiffering.empty()) {
                reportRestore(report, done);
                return;
            }
            // The valve holds the backup's values after all.
            for (const int k : restorePoint_->changed) {
                report.restored.push_back({k, restorePoint_->image[static_cast<std::size_t>(k)]});
            }
            restorePoint_->changed.clear();
            report.text += " The valve was read back and holds the backup's values again.";
            storeRestored(report, done);
        });
        return;
    }
    // For example, "Restored 2 settings from the backup P: A 5; B 7;" and the last character is
    // then replaced, ending the text with a period.
    report.text = "Restored " + countText(words.size(), "setting", "settings") +
                  " from the backup " + restorePoint_->backupPath + ":";
    for (const auto& w : words) {
        report.text.append(" ")
            .append(settings::wordTitle(w.word))
            .append(" ")
            .append(std::to_string(settings::shownValue(w.word, w.value)))
            .append(";");
    }
    report.text.back() = '.';
    storeRestored(report, done);
}

void DownloadRunner::storeRestored(RestoreReport report,
                                   std::function<void(const RestoreReport&)> done) {
    // With no store in doubt, the restored words need no store and the restore counts as done.
    if (!restorePoint_->storeInDoubt) {
        report.ok = true;
        reportRestore(report, done);
        return;
    }
    // The valve may have stored the download: the restored words are stored
    // too, so a power cycle cannot bring the download back.
    std::map<int, std::int32_t> expected;
    // The expected map holds every restored word, the words found already restored included.
    for (const auto& w : report.restored) {
        expected[w.word] = w.value;
    }
    store_.run(expected, plan_.settingsWordCount,
               [this, report, done](const StoreOutcome& outcome) mutable {
                   report.ok = outcome.stored();
                   report.text +=
                       outcome.stored() ? " They are stored in the valve." : " " + outcome.text;
                   if (outcome.stored()) {
                       // Only a confirmed store clears the doubt, so a failed one keeps the
                       // restore point in doubt for the next attempt.
                       restorePoint_->storeInDoubt = false;
                   }
                   reportRestore(report, done);
               });
}

void DownloadRunner::reportRestore(RestoreReport report,
                                   std::function<void(const RestoreReport&)> done) {
    // A list of differing words takes precedence over the backup path; the path alone is added
    // only to a failed report with no such list.
    running_ = false;
    if (!report.stillDiffering.empty()) {
        report.text += " These settings still differ from the backup " + restorePoint_->backupPath +
                       " (backup -> valve):";
        for (const auto& difference : report.stillDiffering) {
            report.text.append("\n").append(settings::describeChange(difference));
        }
    } else if (!report.ok) {
        report.text += " The backup is " + restorePoint_->backupPath + ".";
    }
    if (report.ok) {
        // Dropping the restore point makes restorable() false, and the next start saves a new
        // backup.
        restorePoint_.reset();  // the valve is back where it was
    }
    done(report);
}

void DownloadRunner::finish() {
    // running_ is cleared before the callback, so a listener can start the runner again from
    // inside finished.
    running_ = false;
    if (events_.finished) {
        events_.finished(report_);
    }
}

}  // namespace app
