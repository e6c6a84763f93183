/*
 * Runs the Download Valve Settings dialog: the technician picks a settings file, the valve is
 * read, the planned changes are shown, and a DownloadRunner writes them and can restore them
 * afterwards. runDownloadSetting builds the ToolLine, the dialog and a DownloadTool, then blocks
 * in the dialog's exec while the tool's private methods answer the dialog's actions. Control runs
 * selectFile, then download, then compareAndConfirm once the read returns, then the runner, then
 * onRun, with restore after a run or when the window closes mid-run. The tool keeps the loaded
 * file, the agreed length, the words the runner confirmed and the close request between these
 * steps, and finish must run after exec returns.
 */
#include "app/tools/download_tool.h"

#include <QTimer>
#include <map>
#include <optional>

#include "app/link/download_record.h"
#include "app/link/download_runner.h"
#include "app/link/live_link.h"
#include "app/tools/controller_gate.h"
#include "app/tools/tool_line.h"
#include "app/tools/working_copy.h"
#include "dialogs/download_dialog.h"
#include "dialogs/file_chooser.h"
#include "dialogs/message_box.h"
#include "dialogs/settings_changes_dialog.h"
#include "platform/folders.h"
#include "settings/settings_file_check.h"

namespace app {

namespace {

// Used as the title of every message box and as the tool's name for the ToolLine, endSettingsTool
// and recordDownload.
constexpr const char* kTool = "Download Valve Settings";

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Any answer other than Yes, including dismissing the box, counts as No.
bool askYesNo(QWidget* owner, const std::string& question) {
    return dialogs::showMessageBox({owner, question, kTool, dialogs::BoxIcon::Question,
                                    dialogs::BoxButtons::YesNo}) == dialogs::BoxAnswer::Yes;
}

// The dialog's actions, carried out on the tool's line.
class DownloadTool {
  public:
    // An empty backupFolder option falls back to platform::backupsFolder(); the pace and folder go
    // to the runner as they are.
    DownloadTool(ToolHost& host, ToolLine& line, dialogs::DownloadDialog& dialog,
                 const DownloadToolOptions& options)
        : host_(host),
          line_(line),
          dialog_(dialog),
          runner_(line.writer(), line.reader(), host.link().clock(),
                  {options.paceMs, options.backupFolder.empty() ? platform::backupsFolder()
                                                                : options.backupFolder}) {
        // The four actions are, in order: choose a file, download, restore, and the close check
        // whose bool tells the dialog whether it may close; each captures this.
        dialog_.setActions({[this] { selectFile(); }, [this] { download(); }, [this] { restore(); },
                            [this] { return mayClose(); }});
    }

    // After the dialog closed: the words the valve confirmed are read back
    // and checked, and a run the technician stopped by closing is reported.
    void finish() {
        // confirmed_ maps word number to the last value the runner reported for it, so a word
        // confirmed twice keeps its later value.
        endSettingsTool(host_, kTool, confirmed_);
        if (!closingReport_.empty()) {
            dialogs::showMessageBox({host_.toolParent(), closingReport_, kTool,
                                     dialogs::BoxIcon::Warning, dialogs::BoxButtons::Ok});
        }
    }

  private:
    void selectFile() {
        // Clears an earlier run's message before the chooser opens.
        dialog_.setStatus({});
        const std::string path =
            dialogs::chooseFile({&dialog_, dialogs::FileChoice::Open, dialogs::kSettingsFileTitle,
                                 platform::settingsFilesFolder(), dialogs::kSettingsFileFilter});
        // A cancelled chooser leaves the earlier file, its name and its loaded state untouched.
        if (path.empty()) {
            return;
        }
        dialog_.setFileName(text(path));
        // The old file is dropped before the new one is checked, so a refused file leaves nothing
        // loaded and Download asks for a file again.
        file_.reset();
        dialog_.setFileLoaded(false);
        settings::SettingsFileContents contents = settings::readCheckedSettingsFile(path);
        // A first check against the link's image; compareAndConfirm checks again against the count
        // the valve itself reports.
        const int count = host_.link().image().wordCount();
        if (!acceptLength(contents, count)) {
            return;
        }
        file_ = std::move(contents);
        dialog_.setFileLoaded(true);
        dialog_.setStatus(text("The file holds " + std::to_string(file_->wordsInFile) +
                               " settings. Choose Download to compare them with the valve's."));
    }

    // Whether the file fits a valve of `count` words; a longer file only
    // when the technician agreed to its first `count` words.
    bool acceptLength(const settings::SettingsFileContents& contents, int count) {
        // A non-empty refusal means the file cannot be used with `count` words at all, long or
        // short.
        const std::string refusal = contents.refusalFor(count);
        if (!refusal.empty()) {
            dialog_.setStatus(text(refusal + " Nothing was sent."));
            return false;
        }
        // agreedLength_ keeps the question from being asked twice for the same count: a file
        // longer than a 100-word valve is asked about in selectFile, agreedLength_ becomes 100,
        // and the recheck after the read passes silently unless the valve then reports another
        // count.
        if (contents.longerThan(count) && agreedLength_ != count) {
            if (!askYesNo(&dialog_, contents.longerQuestion(count))) {
                dialog_.setStatus("The file was not taken; nothing was sent.");
                return false;
            }
            agreedLength_ = count;
        }
        return true;
    }

    void download() {
        // Download needs a file that passed acceptLength.
        if (!file_) {
            dialog_.setStatus("Please select a file.");
            return;
        }
        // The dialog shows the run as busy from the read onward; every later exit path sets it
        // back.
        dialog_.setRunning(true);
        dialog_.setStatus("Reading the valve's settings...");
        line_.reader().readAll([this](const ValveSnapshot& valve) {
            // Out of the line's own call before a dialog opens.
            QTimer::singleShot(0, &dialog_, [this, valve] { compareAndConfirm(valve); });
        });
    }

    void compareAndConfirm(const ValveSnapshot& valve) {
        if (!dialog_.isVisible()) {
            return;  // closed while the valve was being read
        }
        // A silent failure gets the time-out line before the valve's own error text.
        if (!valve.ok) {
            dialog_.setRunning(false);
            dialog_.setStatus(
                text((valve.silent ? "Communication Time-Out. Please try again.\n" : "") +
                     valve.error + " Nothing was written."));
            return;
        }
        // The file was checked against the link's image; the valve's reported count decides here,
        // and a refusal at this count ends the run before anything is planned.
        if (!acceptLength(*file_, valve.settingsWordCount)) {
            dialog_.setRunning(false);
            return;
        }
        // The plan compares the valve's image with the file's over the valve's word count.
        const settings::DownloadPlan plan = settings::planDownload(
            valve.image, file_->image, valve.settingsWordCount, dialog_.takeSerialNumber());
        // Each kept line from the plan is added to the status on a line of its own.
        if (plan.nothingToWrite()) {
            dialog_.setRunning(false);
            std::string status =
                "The valve already holds the settings of this file; nothing "
                "was written.";
            for (const std::string& kept : plan.kept) {
                status += "\n" + kept;
            }
            dialog_.setStatus(text(status));
            return;
        }
        dialogs::SettingsChangesDialog changes(&dialog_, plan, file_->path);
        // Any result other than Accepted, including closing the changes dialog, cancels with
        // nothing written.
        if (changes.exec() != QDialog::Accepted) {
            dialog_.setRunning(false);
            dialog_.setStatus("Download cancelled; nothing was written.");
            return;
        }
        dialog_.setStatus("Flowdeck is downloading new settings. Please wait...");
        // The progress total is the number of planned changes; the runner's progress callback
        // moves it on.
        dialog_.setProgress(0, static_cast<int>(plan.changes.size()));
        // Taken from the image just read, so onRun records the run against the valve it started
        // on.
        runSerial_ = valve.image[settings::kSerialNumberWord];
        runner_.start(plan, events([this](const DownloadReport& report) { onRun(report); }));
    }

    DownloadRunner::Events events(std::function<void(const DownloadReport&)> finished) {
        // The four callbacks are progress, each confirmed word, phase text, and the end of the
        // run, in the order DownloadRunner::Events takes them.
        return {[this](int done, int total) { dialog_.setProgress(done, total); },
                [this](const settings::RunWord& w) { confirmed_[w.word] = w.value; },
                [this](const std::string& phase) { dialog_.setStatus(text(phase)); },
                std::move(finished)};
    }

    void onRun(const DownloadReport& report) {
        dialog_.setRunning(false);
        // Every run is recorded, succeeded or not, at the link clock's calendar seconds; the path
        // is empty if no file is held.
        recordDownload(runSerial_,
                       static_cast<std::time_t>(host_.link().clock().now().calendarSeconds), kTool,
                       file_ ? file_->path : std::string(), report);
        std::string status = report.text;
        // The working copy is saved only after a run that succeeded.
        if (report.succeeded()) {
            host_.link().saveWorkingCopy();
        }
        // With a close pending and something to restore, restore runs first and its callback
        // closes the window; closingReport_ carries the run's report to finish.
        if (closeRequested_ && runner_.restorable()) {
            // Closed during the run: the valve is not left half-written.
            closingReport_ = "The download was stopped as the window closed: " + report.text;
            restore();
            return;
        }
        // The offer names the restore point and how many words the run changed.
        if (runner_.restorable()) {
            status += "\nThe valve's settings from before the download are in " +
                      runner_.restorePointPath() + ". Choose Restore to write back the " +
                      std::to_string(report.changed.size()) + " changed.";
        }
        dialog_.setRestoreOffered(runner_.restorable());
        dialog_.setStatus(text(status));
        host_.refreshDisplay();
        // A close was pending but there was nothing to restore, so the window closes now.
        if (closeRequested_) {
            closeNow();
        }
    }

    void restore() {
        // Nothing to write back leaves the dialog untouched.
        if (!runner_.restorable()) {
            return;
        }
        dialog_.setRunning(true);
        dialog_.setStatus("Writing back the valve's previous settings...");
        runner_.restore([this](const RestoreReport& report) {
            dialog_.setRunning(false);
            dialog_.setStatus(text(report.text));
            dialog_.setRestoreOffered(runner_.restorable());
            host_.refreshDisplay();
            // The restore's result joins the closing report that finish shows once the window is
            // gone.
            if (closeRequested_) {
                closingReport_ += "\n" + report.text;
                closeNow();
            }
        });
    }

    bool mayClose() {
        // Without a run under way the window closes at once.
        if (!runner_.running()) {
            return true;
        }
        // While a run is under way this always returns false: the first close asks, a repeated
        // close is refused without asking, and the window closes later through closeNow.
        if (closeRequested_ ||
            !askYesNo(&dialog_,
                      "A download is under way. Stop it and close?\nThe settings written so "
                      "far are put back from the backup before the window closes.")) {
            return false;
        }
        // The run stops after the write under way has its answer; the
        // changed words are restored, then the dialog closes.
        closeRequested_ = true;
        runner_.stop();
        return false;
    }

    void closeNow() {
        // done is deferred to the event loop, so it runs after the runner's or restore's callback
        // has returned.
        QTimer::singleShot(0, &dialog_, [this] { dialog_.done(QDialog::Rejected); });
    }

    ToolHost& host_;
    ToolLine& line_;
    dialogs::DownloadDialog& dialog_;
    DownloadRunner runner_;
    // Empty until a file passes acceptLength; reset whenever another file is chosen.
    std::optional<settings::SettingsFileContents> file_;
    int agreedLength_ = 0;       // the word count the technician agreed to cut a long file to
    std::string closingReport_;  // said once the window closed during a run
    // Filled by the runner's word callback during runs and restores; finish hands it to
    // endSettingsTool.
    std::map<int, std::int32_t> confirmed_;
    // Set once by mayClose and never cleared, so onRun and restore's callback both close the
    // window.
    bool closeRequested_ = false;
    int runSerial_ = 0;  // the valve's serial number as the run began
};

}  // namespace

void runDownloadSetting(ToolHost& host, const DownloadToolOptions& options) {
    // Without a connected controller no line or dialog is opened.
    if (!requireConnectedController(host)) {
        return;
    }
    // Monitoring goes on between the download's paced writes.
    ToolLine line(host.link(), kTool);
    // The dialog is made before the tool, which holds a reference to it and sets its actions.
    dialogs::DownloadDialog dialog(host.toolParent());
    DownloadTool tool(host, line, dialog, options);
    // Every action, read and write runs inside this modal event loop.
    dialog.exec();
    tool.finish();
}

}  // namespace app
