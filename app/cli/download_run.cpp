/*
 * Drives one settings download from the command line and turns its outcome into the program's exit
 * status. runDownload builds a writer and a runner on the open line, then blocks in WatchedRun's
 * local event loop until the runner reports. It records the download for the valve's history and,
 * for a stopped run that changed values, blocks again for the restore. While WatchedRun lives, a
 * timer polls for Ctrl-C and the other guarded signals, so a request becomes a stop between writes
 * instead of ending the process.
 */
#include "app/cli/download_run.h"

#include <QEventLoop>
#include <QTimer>
#include <optional>

#include "app/cli/interrupt_guard.h"
#include "app/cli/settings_commands.h"
#include "app/cli/terminal.h"
#include "app/link/download_record.h"
#include "app/link/download_runner.h"
#include "platform/folders.h"

namespace app::cli {

namespace {

constexpr const char* kTool = "flowdeck-settings";
// The timer's period: a pending request is seen at most this long after it arrives, and only while
// an event loop is running.
constexpr int kInterruptCheckMs = 50;

// A download's event loops with a watch for Ctrl-C: during the run a
// request stops it after the write under way; during the restore it is only
// answered, since stopping a restore would leave the valve changed.
class WatchedRun {
  public:
    explicit WatchedRun(DownloadRunner& runner) : runner_(runner) {
        QObject::connect(&watch_, &QTimer::timeout, [this] { checkInterrupt(); });
        watch_.start(kInterruptCheckMs);
    }

    DownloadReport run(const settings::DownloadPlan& plan) {
        std::optional<DownloadReport> report;
        runner_.start(plan, {[this](int done, int total) { progress_.step(done, total); },
                             [this](const settings::RunWord& w) { progress_.word(w); },
                             [this](const std::string& phase) {
                                 // Ends the open progress line so the phase message starts on a
                                 // line of its own.
                                 progress_.end();
                                 say(phase);
                             },
                             [&](const DownloadReport& r) {
                                 report = r;
                                 loop_.quit();
                             }});
        // The report callback may already have run inside start(). quit() has no effect on a loop
        // that is not running, so calling exec() then would wait forever.
        if (!report) {
            loop_.exec();
        }
        // Closes any progress line left open before the caller prints the report.
        progress_.end();
        return *report;
    }

    RestoreReport restore() {
        std::optional<RestoreReport> restored;
        // Set before the restore begins, so that any request from here on only gets a message and
        // is not passed to stop().
        restoring_ = true;
        runner_.restore([&](const RestoreReport& r) {
            restored = r;
            loop_.quit();
        });
        if (!restored) {
            loop_.exec();
        }
        progress_.end();
        return *restored;
    }

  private:
    // takeInterrupt() clears the flag, so each request is handled once. During the run, the first
    // request calls stop() and later ones are taken without a word; during the restore, every
    // request prints the wait message.
    void checkInterrupt() {
        if (!InterruptGuard::takeInterrupt()) {
            return;
        }
        progress_.end();
        if (restoring_) {
            say("Restoring the valve's settings; please wait until it is done.");
        } else if (!stopping_) {
            stopping_ = true;
            say("Stopping after the write under way; the changed settings will be restored.");
            runner_.stop();
        }
    }

    DownloadRunner& runner_;
    Progress progress_;
    // Members are destroyed in reverse order, so the signal handlers stay installed until the
    // timer and the loop are gone.
    const InterruptGuard guard_;
    QEventLoop loop_;
    QTimer watch_;
    bool stopping_ = false;
    bool restoring_ = false;
};

}  // namespace

int runDownload(ValveLine& line, const settings::DownloadPlan& plan, int paceMs, int serial,
                const std::string& file) {
    ValveWriter writer(
        line.queue(), line.clock(),
        {kTool, line.address(), modbus::kWriteEchoTimeoutMs, platform::journalFolder()});
    DownloadRunner runner(writer, line.reader(), line.clock(), {paceMs, platform::backupsFolder()});
    WatchedRun watched(runner);
    const DownloadReport report = watched.run(plan);
    // The valve history learns of the download at its next sync.
    if (const std::string problem =
            recordDownload(serial, static_cast<std::time_t>(line.clock().now().calendarSeconds),
                           kTool, file, report);
        !problem.empty()) {
        // A failed record is only printed; the exit status below still follows the report.
        say(problem);
    }
    if (!report.backupPath.empty()) {
        say("Backup of the valve's settings: " + report.backupPath);
    }
    say(report.text);
    // Every result but Stopped maps straight to an exit status; only a stopped run goes on towards
    // the restore.
    switch (report.result) {
        case DownloadReport::Result::Completed:
            return kSuccess;
        case DownloadReport::Result::NotReadBack:
            return kDifferent;
        case DownloadReport::Result::NotStarted:
            return kTrouble;
        case DownloadReport::Result::Stopped:
            break;
    }
    if (!report.restorable()) {
        say("The valve holds none of the download's values; nothing to restore.");
        return kDifferent;
    }
    // The count goes into the message: three changed settings give "Restoring the 3 changed
    // settings from the backup...".
    say(report.changed.size() == 1 ? std::string("Restoring the changed setting from the backup...")
                                   : "Restoring the " + std::to_string(report.changed.size()) +
                                         " changed settings from the backup...");
    // The same WatchedRun is reused, so its signal guard still covers the restore.
    const RestoreReport restored = watched.restore();
    say(restored.text);
    // The valve is left changed when the restore did not complete: a
    // script must not take that for an ordinary failed run.
    return restored.ok ? kDifferent : kLeftChanged;
}

}  // namespace app::cli
