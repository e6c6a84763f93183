#include "app/tools/calibration_tool.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "app/link/live_link.h"
#include "app/link/store_command.h"
#include "app/tools/controller_gate.h"
#include "app/tools/tool_line.h"
#include "app/tools/working_copy.h"
#include "app/tools/write_texts.h"
#include "dialogs/calibration_data_dialog.h"
#include "dialogs/message_box.h"
#include "dialogs/password_dialog.h"
#include "settings/field_ledger.h"
#include "settings/register_list.h"
#include "settings/register_map.h"
#include "settings/value_text.h"
#include "settings/write_run.h"

namespace app {

namespace {

using dialogs::BoxAnswer;
using dialogs::BoxButtons;
using dialogs::BoxIcon;
using settings::FieldCommit;

constexpr const char* kToolName = "Calibration Data";
constexpr const char* kUpdatedText = "Current setting is updated.";
constexpr const char* kSavedText = "Settings are saved.";
constexpr const char* kRunningText = "Updating settings.\nPlease wait...";
constexpr const char* kRunDoneText = "Settings are successfully updated.";
constexpr const char* kAccelOnText = "Accel schedule is ON.";
constexpr const char* kAccelOffText = "Accel schedule is OFF.";

std::string wordTitle(int word) {
    return settings::wordTitle(word);
}

// One open Calibration Data dialog and what it holds: the image (only
// confirmed values), the field ledger and the writes waiting their turn.
// Single writes go out one at a time in the order asked; an Update All run
// or the store command asked for meanwhile goes after them.
class CalibrationSession {
  public:
    CalibrationSession(ToolHost& host, const CalibrationToolOptions& options, bool connected)
        : host_(host),
          options_(options),
          line_(std::make_unique<ToolLine>(host.link(), kToolName)),
          connected_(connected),
          count_(host.link().image().wordCount()),
          image_(host.link().image().words()),
          ledger_(image_, count_),
          driver_(line_->writer(), host.link().clock(), options.updateAllPaceMs),
          store_(line_->writer(), line_->reader()) {}
    ~CalibrationSession() { line_->queue().forget(this); }
    CalibrationSession(const CalibrationSession&) = delete;
    CalibrationSession& operator=(const CalibrationSession&) = delete;

    void run() {
        dialogs::CalibrationDataDialog dialog(
            host_.toolParent(),
            {[this](int word) { commitField(word); }, [this] { changeSetting(); },
             [this] { updateAll(); }, [this] { driver_.stop(); }, [this] { switchAccel(); },
             [this] { print(); }, [this] { saveAndClose(); }, [this] { requestClose(); }});
        dialog_ = &dialog;
        for (const int word : settings::calibrationFieldWords()) {
            const bool has = settings::wordInSet(word, count_);
            dialog.setFieldAvailable(word, has);
            if (has) {
                dialog.setFieldText(word, ledger_.confirmedText(word));
            }
        }
        accelOff_ = image_[settings::word::kAccelOff] != 0;
        showAccelState();
        dialog.exec();
        dialog_ = nullptr;
    }

    // After the dialog: the working copy and the words to check at the next
    // settings read.
    void end() { endSettingsTool(host_, kToolName, confirmed_); }

  private:
    enum class Kind { Field, Accel, Store };
    struct Write {
        Kind kind;
        int word;  // -1 for the store command
        std::int32_t value;
    };

    bool busy() const {
        return inFlight_ || !queue_.empty() || checking_ || driver_.running() || updateAllAsked_;
    }

    void setStatus(const std::string& text) {
        if (dialog_ != nullptr) {
            dialog_->setStatus(text);
        }
    }

    bool refuseUnconnected() {
        if (connected_) {
            return false;
        }
        setStatus(std::string(kNotConnectedText) + " Nothing was sent.");
        return true;
    }

    void commitField(int word) {
        // A field loses the focus as the dialog closes too: that is no edit.
        if (dialog_ == nullptr || driver_.running() || checking_ || closeRequested_) {
            return;
        }
        const FieldCommit commit = ledger_.commit(word, dialog_->fieldText(word));
        if (commit.action == FieldCommit::Action::Refuse) {
            setStatus(commit.refusal);
            return;
        }
        if (commit.action == FieldCommit::Action::Nothing || refuseUnconnected()) {
            return;
        }
        ledger_.requested(word, commit.value);
        enqueue({Kind::Field, word, commit.value});
    }

    void changeSetting() {
        if (dialog_ == nullptr) {
            return;
        }
        // Enter in a field commits that field; the button clicked commits
        // the field just left (already written on leaving, so nothing twice).
        const auto target =
            dialog_->focusedField() ? dialog_->focusedField() : dialog_->lastLeftField();
        if (target) {
            commitField(*target);
        }
    }

    void enqueue(const Write& write) {
        queue_.push_back(write);
        pump();
    }

    void pump() {
        if (updateAllAsked_ && !inFlight_ && queue_.empty() && !driver_.running() && !checking_) {
            // The field written on leaving it went first; now the run.
            updateAllAsked_ = false;
            updateAll();
            return;
        }
        while (!inFlight_ && !queue_.empty() && !driver_.running() && !checking_) {
            const Write write = queue_.front();
            queue_.pop_front();
            inFlight_ = true;
            const bool store = write.kind == Kind::Store;
            if (store) {
                runStore();
                continue;
            }
            const int reg =
                store ? settings::kSaveDataRegister : settings::registerOfWord(write.word);
            const std::optional<std::int32_t> before =
                store ? std::nullopt
                      : std::optional<std::int32_t>(image_[static_cast<std::size_t>(write.word)]);
            line_->writer().write(reg, write.value, before,
                                  [this, write](const WriteReport& report) {
                                      inFlight_ = false;
                                      written(write, report);
                                      pump();
                                      closeIfAsked();
                                  });
        }
    }

    // The link's image took the word already (the writer reports there).
    void confirmedWord(int word, std::int32_t value) {
        image_[static_cast<std::size_t>(word)] = value;
        ledger_.confirmed(word, value);
        confirmed_[word] = value;
        unstored_ = true;
    }

    void written(const Write& write, const WriteReport& report) {
        std::string journal;
        if (!report.journalError.empty()) {
            journal = "\nThe write journal could not be written: " + report.journalError;
        }
        switch (write.kind) {
            case Kind::Field:
                if (report.confirmed()) {
                    confirmedWord(write.word, write.value);
                    setStatus(kUpdatedText + journal);
                    return;
                }
                ledger_.failed(write.word, write.value);
                if (report.undecided()) {
                    undecided_[write.word] = report.held;
                }
                if (report.held) {
                    // Read after the undecided write: what the valve holds.
                    image_[static_cast<std::size_t>(write.word)] = *report.held;
                    ledger_.confirmed(write.word, *report.held);
                }
                if (dialog_ != nullptr && !ledger_.pending(write.word)) {
                    dialog_->setFieldText(write.word, ledger_.confirmedText(write.word));
                }
                setStatus(notConfirmedText(wordTitle(write.word), report) +
                          (report.held ? " The field shows what the valve holds."
                                       : " The field shows the confirmed value again.") +
                          journal);
                return;
            case Kind::Accel:
                if (report.confirmed()) {
                    confirmedWord(write.word, write.value);
                    accelOff_ = write.value != 0;
                    showAccelState();
                    if (!journal.empty()) {
                        setStatus(accelStatusText() + journal);
                    }
                    return;
                }
                setStatus(notConfirmedText(
                              "The acceleration schedule switch (" + wordTitle(write.word) + ")",
                              report) +
                          journal);
                return;
            case Kind::Store:
                return;  // the store goes through runStore()
        }
    }

    // The words written since the last confirmed store, as the valve
    // confirmed them: what the store is meant to keep.
    std::map<int, std::int32_t> unstoredWords() const {
        std::map<int, std::int32_t> words;
        const ValveImage& valve = host_.link().image();
        for (const int word : valve.unstoredWords()) {
            words[word] = valve[word];
        }
        return words;
    }

    void runStore() {
        store_.run(unstoredWords(), count_, [this](const StoreOutcome& outcome) {
            inFlight_ = false;
            if (outcome.stored()) {
                unstored_ = false;
                std::string text = kSavedText;
                if (!outcome.text.empty()) {
                    text += '\n';
                    text += outcome.text;
                }
                setStatus(text + undecidedText());
                undecided_.clear();
                if (closeAfterStore_) {
                    closeRequested_ = true;
                }
            } else {
                closeAfterStore_ = false;
                setStatus(outcome.text);
            }
            pump();
            closeIfAsked();
        });
    }

    // Words whose write had no decisive answer in this session, named when
    // the settings are stored: "Maximum Flow (register 117): no echo; the
    // valve was read to hold 4100".
    std::string undecidedText() const {
        std::string text;
        for (const auto& [word, held] : undecided_) {
            // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict)
            // about "literal" + std::string.
            text += '\n';
            text += settings::wordTitle(word);
            text += ": no echo; ";
            if (held) {
                text += "the valve was read to hold ";
                text += std::to_string(settings::shownValue(word, *held));
            } else {
                text += "what the valve holds is unknown";
            }
        }
        return text.empty() ? text : "\nStored as the valve holds them:" + text;
    }

    std::string accelStatusText() const { return accelOff_ ? kAccelOffText : kAccelOnText; }

    void showAccelState() {
        if (dialog_ == nullptr) {
            return;
        }
        dialog_->setAccelButtonText(accelOff_ ? "Enable" : "Disable");
        dialog_->setStatus(accelStatusText());
    }

    void switchAccel() {
        if (dialog_ == nullptr || driver_.running() || refuseUnconnected()) {
            return;
        }
        if (!dialogs::askPassword(dialog_)) {
            return;
        }
        enqueue({Kind::Accel, settings::word::kAccelOff, accelOff_ ? 0 : 1});
    }

    void print() {
        if (!options_.print) {
            setStatus(kTravelerNotAvailableText);
            return;
        }
        options_.print(dialog_, image_, count_, unstored_);
    }

    // A run (or its serial number check) holds the writer; single writes
    // only queue ahead of what is asked next.
    bool runUnderWay() const { return checking_ || driver_.running() || updateAllAsked_; }

    void saveAndClose() {
        if (dialog_ == nullptr || runUnderWay() || refuseUnconnected()) {
            if (runUnderWay()) {
                setStatus("Wait for Update All to finish, then try again.");
            }
            return;
        }
        if (const auto field = dialog_->focusedField()) {
            commitField(*field);
        }
        std::string unknown;
        for (const auto& [word, held] : undecided_) {
            if (!held) {
                unknown += '\n';
                unknown += settings::wordTitle(word);
            }
        }
        if (!unknown.empty() &&
            dialogs::showMessageBox(
                {dialog_,
                 "What the valve holds for these settings is not known (their writes got no "
                 "echo and they could not be read back):" +
                     unknown + "\nStore the valve's settings as they are anyway?",
                 "Calibration Data", BoxIcon::Question, BoxButtons::YesNo}) != BoxAnswer::Yes) {
            setStatus("Nothing was stored.");
            return;
        }
        // Behind the field written on leaving it, if any: the store goes
        // once that write has its answer.
        closeAfterStore_ = true;
        enqueue({Kind::Store, -1, settings::kStoreCommand});
    }

    void updateAll() {
        if (dialog_ == nullptr || runUnderWay() || refuseUnconnected()) {
            if (runUnderWay()) {
                setStatus("Wait for Update All to finish, then try again.");
            }
            return;
        }
        if (inFlight_ || !queue_.empty()) {
            // A click right after editing a field: that field's write went
            // first; the run starts once it has its answer.
            updateAllAsked_ = true;
            setStatus(kRunningText);
            return;
        }
        settings::SettingsImage runImage = image_;
        for (const int word : settings::calibrationFieldWords()) {
            if (!settings::wordInSet(word, count_)) {
                continue;
            }
            const settings::ParsedValue parsed =
                settings::parseWordText(word, dialog_->fieldText(word));
            if (!parsed) {
                setStatus("Update All was not started. " + settings::wordTitle(word) + ": " +
                          parsed.refusal + " Nothing was sent.");
                return;
            }
            runImage[static_cast<std::size_t>(word)] = *parsed.value;
        }
        // The form's fields only: the serial number, the address and the
        // store command are no fields, and a run never writes them.
        std::vector<settings::RunWord> words;
        for (const int word : settings::calibrationFieldWords()) {
            if (settings::wordInSet(word, count_)) {
                words.push_back({word, runImage[static_cast<std::size_t>(word)]});
            }
        }
        std::sort(
            words.begin(), words.end(),
            [](const settings::RunWord& a, const settings::RunWord& b) { return a.word < b.word; });
        settings::WriteRun run(std::move(words), count_, false);
        if (!run.refusal().empty()) {
            setStatus(run.refusal());
            return;
        }
        checking_ = true;
        dialog_->setRunning(true);
        setStatus(kRunningText);
        checkValveThenRun(std::move(run));
    }

    // The image goes only into the valve it came from: its serial number is
    // read from the valve on the line first.
    void checkValveThenRun(settings::WriteRun run) {
        ValveWriter& writer = line_->writer();
        auto pending = std::make_shared<settings::WriteRun>(std::move(run));
        line_->queue().submit(
            {modbus::Transaction::read(writer.config().address,
                                       settings::registerOfWord(settings::word::kSerialNumber), 1,
                                       modbus::kDefaultReplyTimeoutMs)},
            [this, pending](const modbus::TransactionOutcome& outcome) {
                checking_ = false;
                if (outcome.result != modbus::TransactionResult::Confirmed ||
                    outcome.words.size() != 1) {
                    endRun("The valve's serial number could not be read before Update All (" +
                               modbus::describe(outcome) + "). Nothing was written.",
                           outcome.result == modbus::TransactionResult::NoReply);
                    return;
                }
                const std::int32_t valveSerial = outcome.words[0];
                const std::string other =
                    settings::otherValveRefusal(image_[settings::word::kSerialNumber], valveSerial);
                if (!other.empty()) {
                    endRun(other, false);
                    return;
                }
                line_->writer().setSerialNumber(valveSerial);
                startRun(std::move(*pending));
            },
            this);
    }

    void startRun(settings::WriteRun run) {
        const bool started = driver_.start(
            std::move(run), image_,
            {[this](const settings::RunWord& w) {
                 // The driver has put the word into the image already.
                 confirmedWord(w.word, w.value);
                 if (dialog_ != nullptr && settings::wordInfo(w.word).field) {
                     dialog_->setFieldText(w.word, ledger_.confirmedText(w.word));
                 }
             },
             [this](int written, int total) {
                 setStatus(std::string(kRunningText) + "\n" + std::to_string(written) + " of " +
                           std::to_string(total) + " written");
             },
             [this](const settings::WriteRun& finished) { runFinished(finished); }});
        if (!started) {
            endRun("Update All could not start. Nothing was written.", false);
        }
    }

    void runFinished(const settings::WriteRun& run) {
        if (!run.succeeded()) {
            endRun(run.failureText(), failedForSilence(run.failureText()));
            return;
        }
        // Every field was confirmed: now the store, checked when its echo
        // is lost.
        checking_ = true;
        store_.run(unstoredWords(), count_,
                   [this, total = run.total()](const StoreOutcome& outcome) {
                       checking_ = false;
                       if (!outcome.stored()) {
                           endRun(std::to_string(total) + " of " + std::to_string(total) +
                                      " written, not stored. " + outcome.text,
                                  false);
                           return;
                       }
                       unstored_ = false;
                       undecided_.clear();
                       std::string text = kRunDoneText;
                       if (!host_.link().saveWorkingCopy()) {
                           text += "\nThe working copy CalibData.dat could not be written.";
                       }
                       endRun(text, false);
                   });
    }

    void endRun(const std::string& text, bool silence) {
        if (dialog_ != nullptr) {
            dialog_->setRunning(false);
            // Every field shows what the valve confirmed (or what it held).
            for (const int word : settings::calibrationFieldWords()) {
                if (settings::wordInSet(word, count_)) {
                    dialog_->setFieldText(word, ledger_.confirmedText(word));
                }
            }
        }
        setStatus(silence ? std::string(kTimeOutText) + "\n" + text : text);
        pump();
        closeIfAsked();
    }

    void requestClose() {
        if (dialog_ == nullptr) {
            return;
        }
        if (driver_.running() || checking_) {
            const BoxAnswer answer = dialogs::showMessageBox(
                {dialog_, "Update All is still writing to the valve. Stop it and close?",
                 "Calibration Data", BoxIcon::Question, BoxButtons::YesNo});
            if (answer != BoxAnswer::Yes) {
                return;
            }
            closeRequested_ = true;
            driver_.stop();
            closeIfAsked();
            return;
        }
        closeRequested_ = true;
        closeIfAsked();
    }

    // Closes once no write waits for its answer.
    void closeIfAsked() {
        if (closeRequested_ && dialog_ != nullptr && !busy()) {
            dialog_->finish();
        }
    }

    ToolHost& host_;
    CalibrationToolOptions options_;
    std::unique_ptr<ToolLine> line_;
    bool connected_;
    int count_;
    settings::SettingsImage image_;
    settings::FieldLedger ledger_;
    RunDriver driver_;
    StoreCommand store_;
    // Words whose write got no decisive answer, with what the valve was read
    // to hold (nothing: it could not be read).
    std::map<int, std::optional<std::int32_t>> undecided_;
    dialogs::CalibrationDataDialog* dialog_ = nullptr;
    std::deque<Write> queue_;
    std::map<int, std::int32_t> confirmed_;
    bool inFlight_ = false;
    bool checking_ = false;
    bool updateAllAsked_ = false;
    bool accelOff_ = false;
    bool unstored_ = false;
    bool closeRequested_ = false;
    bool closeAfterStore_ = false;
};

}  // namespace

void runCalibrationData(ToolHost& host, const CalibrationToolOptions& options) {
    // Writes need a controller whose settings were read in this connection;
    // the dialog opens all the same, to read and print the settings.
    // Monitoring goes on while it is open.
    const bool connected = waitForSettings(host);
    CalibrationSession session(host, options, connected);
    session.run();
    session.end();
}

}  // namespace app
