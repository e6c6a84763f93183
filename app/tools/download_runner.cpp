#include "app/tools/download_runner.h"

#include <sys/stat.h>

#include <QTimer>

#include "platform/folders.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"
#include "settings/settings_file_check.h"

namespace app {

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string countText(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string backupPathFor(const std::string& folder, int serialNumber,
                          const datalog::ClockReading& when) {
    const std::string name = settings::backupFileName(serialNumber, when.year, when.month, when.day,
                                                      when.hour, when.minute, when.second);
    std::string path = folder + "/" + name;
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
      driver_(writer, clock, config_.paceMs) {}

bool DownloadRunner::saveBackup(std::string& error) {
    if (!platform::makeFolders(config_.backupFolder)) {
        error = "the folder " + config_.backupFolder + " could not be made";
        return false;
    }
    const int serial = plan_.valve[settings::word::kSerialNumber];
    report_.backupPath = backupPathFor(config_.backupFolder, serial, clock_.now());
    if (!settings::writeSettingsFile(report_.backupPath, plan_.valve, plan_.settingsWordCount,
                                     error)) {
        error = report_.backupPath + ": " + error;
        report_.backupPath.clear();
        return false;
    }
    return true;
}

void DownloadRunner::start(const settings::DownloadPlan& plan, Events events) {
    plan_ = plan;
    image_ = plan.valve;
    events_ = std::move(events);
    report_ = {};
    running_ = true;
    std::string error;
    if (!saveBackup(error)) {
        report_.result = DownloadReport::Result::NotStarted;
        report_.text = "The valve's settings could not be saved as a backup (" + error +
                       "). Nothing was written to the valve.";
        finish();
        return;
    }
    // Read from the valve just now: the journal is the valve's own.
    writer_.setSerialNumber(plan.valve[settings::word::kSerialNumber]);
    settings::WriteRun run(plan.runWords(), plan.settingsWordCount, true);
    if (!run.refusal().empty()) {
        report_.result = DownloadReport::Result::NotStarted;
        report_.text = run.refusal();
        finish();
        return;
    }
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

void DownloadRunner::stop() {
    if (!running_) {
        return;
    }
    report_.stopRequested = true;
    driver_.stop();
}

void DownloadRunner::onRunFinished(const settings::WriteRun& run) {
    if (run.succeeded()) {
        readBack();
    } else {
        afterStop(run);
    }
}

void DownloadRunner::readBack() {
    if (events_.phase) {
        events_.phase("Reading the settings back from the valve...");
    }
    reader_.readSettings(plan_.settingsWordCount, [this](const ValveSnapshot& snapshot) {
        const std::string written =
            countText(report_.confirmed.size(), "setting", "settings") + " written and stored";
        if (!snapshot.ok) {
            report_.result = DownloadReport::Result::NotReadBack;
            report_.silent = snapshot.silent;
            report_.text = written + ", but not read back to check them. " + snapshot.error;
            finish();
            return;
        }
        report_.readBack = snapshot.image;
        report_.readBackDifferences =
            settings::readBackDifferences(report_.confirmed, snapshot.image);
        if (!report_.readBackDifferences.empty()) {
            report_.result = DownloadReport::Result::NotReadBack;
            report_.text = written + ", but the valve does not hold " +
                           countText(report_.readBackDifferences.size(), "of them", "of them") +
                           " as sent (sent -> read back):";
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

void DownloadRunner::afterStop(const settings::WriteRun& run) {
    report_.result = DownloadReport::Result::Stopped;
    // Every word that went out may have changed: a word without an echo may
    // still have been carried out.
    std::vector<int> tried;
    for (int i = 0; i < run.total() && i <= run.written(); ++i) {
        tried.push_back(run.words()[static_cast<std::size_t>(i)].word);
    }
    if (report_.stopRequested) {
        for (const auto& w : report_.confirmed) {
            report_.changed.push_back(w.word);
        }
        report_.text = run.failureText();
        finish();
        return;
    }
    reader_.readSettings(plan_.settingsWordCount, [this, run, tried](const ValveSnapshot& now) {
        report_.silent = !now.ok && now.silent;
        if (now.ok) {
            for (const int k : tried) {
                const auto i = static_cast<std::size_t>(k);
                if (!settings::sameSetting(now.image[i], plan_.valve[i])) {
                    report_.changed.push_back(k);
                }
            }
        } else {
            report_.changed = tried;
        }
        report_.text = (report_.silent ? "Communication Time-Out. Please try again.\n" : "") +
                       run.failureText();
        finish();
    });
}

void DownloadRunner::restore(const DownloadReport& stopped,
                             std::function<void(const RestoreReport&)> done) {
    const std::vector<settings::RunWord> words = plan_.restoreWords(stopped.changed);
    if (words.empty()) {
        done({true, "Nothing to restore: the valve holds none of the download's values.", {}});
        return;
    }
    running_ = true;
    auto restored = std::make_shared<std::vector<settings::RunWord>>();
    const std::string backup = stopped.backupPath;
    const auto finished = [this, restored, backup, done](const settings::WriteRun& run) {
        running_ = false;
        RestoreReport report;
        report.ok = run.succeeded();
        report.restored = *restored;
        if (report.ok) {
            report.text = "Restored " + countText(restored->size(), "setting", "settings") +
                          " from the backup " + backup + ":";
            for (const auto& w : *restored) {
                report.text.append(" ")
                    .append(settings::wordTitle(w.word))
                    .append(" ")
                    .append(std::to_string(settings::shownValue(w.word, w.value)))
                    .append(";");
            }
            report.text.back() = '.';
        } else {
            report.text =
                "The restore stopped: " + run.failureText() + " The backup is " + backup + ".";
        }
        QTimer::singleShot(0, &context_, [done, report] { done(report); });
    };
    settings::WriteRun run(words, plan_.settingsWordCount, false);
    if (!run.refusal().empty()) {
        running_ = false;
        done({false, run.refusal(), {}});
        return;
    }
    driver_.start(std::move(run), image_,
                  {[this, restored](const settings::RunWord& w) {
                       restored->push_back(w);
                       if (events_.wordConfirmed) {
                           events_.wordConfirmed(w);
                       }
                   },
                   events_.progress, finished});
}

void DownloadRunner::finish() {
    running_ = false;
    if (events_.finished) {
        events_.finished(report_);
    }
}

}  // namespace app
