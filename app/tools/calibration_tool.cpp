/*
 * Runs one Calibration Data dialog and puts its writes on the line one at a time. run() shows the
 * dialog modally with callbacks into the session. Field edits pass through the ledger into queue_,
 * and pump() sends the front write once nothing is in flight and no run or serial check holds the
 * writer. Each answer updates the image, the ledger and the status line, then calls pump() and
 * closeIfAsked() again. Update All and the store command wait behind the queued writes, and
 * closing waits until busy() is false.
 */
#include "app/tools/calibration_tool.h"

#include <algorithm>

#include "app/tools/calibration_session.h"

namespace app::calibration {

void CalibrationSession::run() {
    // dialog_ points at this stack dialog only while exec runs; it is cleared afterwards, so any
    // answer that arrives later finds it null and leaves the dialog alone.
    dialogs::CalibrationDataDialog dialog(
        host_.toolParent(),
        {[this](int word) { commitField(word); }, [this] { changeSetting(); },
         [this] { updateAll(); }, [this] { driver_.stop(); }, [this] { switchAccel(); },
         [this] { print(); }, [this] { saveAndClose(); }, [this] { requestClose(); }});
    dialog_ = &dialog;
    // Fields for words beyond the valve's word count are disabled and get no text.
    for (const int word : settings::calibrationFieldWords()) {
        const bool has = settings::wordInSet(word, count_);
        dialog.setFieldAvailable(word, has);
        if (has) {
            dialog.setFieldText(word, ledger_.confirmedText(word));
        }
    }
    // A nonzero accel word means the schedule is off, so the button offers Enable.
    accelOff_ = image_[settings::word::kAccelOff] != 0;
    showAccelState();
    // The trend feed is a local, so it feeds the dialog's trend only while exec runs.
    const LiveTrendFeed trend(host_.link(), dialog.liveTrend());
    dialog.exec();
    dialog_ = nullptr;
}

void CalibrationSession::setStatus(const std::string& text) {
    if (dialog_ != nullptr) {
        dialog_->setStatus(text);
    }
}

bool CalibrationSession::refuseUnconnected() {
    if (connected_) {
        return false;
    }
    setStatus(std::string(kNotConnectedText) + " Nothing was sent.");
    return true;
}

void CalibrationSession::commitField(int word) {
    // A field loses the focus as the dialog closes too: that is no edit.
    if (dialog_ == nullptr || driver_.running() || checking_ || closeRequested_) {
        return;
    }
    const FieldCommit commit = ledger_.commit(word, dialog_->fieldText(word));
    if (commit.action == FieldCommit::Action::Refuse) {
        setStatus(commit.refusal);
        return;
    }
    // Text is checked before the connection, so a bad entry gets its refusal even when nothing
    // could be sent.
    if (commit.action == FieldCommit::Action::Nothing || refuseUnconnected()) {
        return;
    }
    // The ledger marks the word as pending before the write is queued, so written() can tell
    // whether a newer edit of the same word is still waiting.
    ledger_.requested(word, commit.value);
    enqueue({Kind::Field, word, commit.value});
}

void CalibrationSession::changeSetting() {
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

void CalibrationSession::enqueue(const Write& write) {
    queue_.push_back(write);
    pump();
}

void CalibrationSession::pump() {
    // An Update All asked for while writes were pending starts here, once the last answer is in.
    // For example, leave a field and click Update All: the field's write goes first, and its
    // answer's pump() starts the run.
    if (updateAllAsked_ && !inFlight_ && queue_.empty() && !driver_.running() && !checking_) {
        // The field written on leaving it went first; now the run.
        updateAllAsked_ = false;
        updateAll();
        return;
    }
    // inFlight_ is set before each send, so one call starts at most one write. A store keeps
    // inFlight_ set until runStore's outcome clears it.
    while (!inFlight_ && !queue_.empty() && !driver_.running() && !checking_) {
        const Write write = queue_.front();
        queue_.pop_front();
        inFlight_ = true;
        const bool store = write.kind == Kind::Store;
        if (store) {
            runStore();
            continue;
        }
        const int reg = store ? settings::kSaveDataRegister : settings::registerOfWord(write.word);
        const std::optional<std::int32_t> before =
            store ? std::nullopt
                  : std::optional<std::int32_t>(image_[static_cast<std::size_t>(write.word)]);
        // The answer clears inFlight_ before pump(), so the next queued write can go, and closes
        // the dialog if a close is waiting and nothing else is busy.
        line_->writer().write(reg, write.value, before, [this, write](const WriteReport& report) {
            inFlight_ = false;
            written(write, report);
            pump();
            closeIfAsked();
        });
    }
}

void CalibrationSession::confirmedWord(int word, std::int32_t value) {
    // confirmed_ feeds end(); unstored_ tells print() that the valve holds changes that were not
    // stored.
    image_[static_cast<std::size_t>(word)] = value;
    ledger_.confirmed(word, value);
    confirmed_[word] = value;
    unstored_ = true;
}

void CalibrationSession::written(const Write& write, const WriteReport& report) {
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
            // On an unconfirmed write, any value read back replaces the image and ledger value, so
            // the field shows what the valve holds rather than what was typed.
            ledger_.failed(write.word, write.value);
            if (report.undecided()) {
                undecided_[write.word] = report.held;
            }
            if (report.held) {
                // Read after the undecided write: what the valve holds.
                image_[static_cast<std::size_t>(write.word)] = *report.held;
                ledger_.confirmed(write.word, *report.held);
            }
            // If the user has typed a newer value for this word that is still waiting, the field
            // keeps that text.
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
                // The button flips only on a confirmed write; an unconfirmed one leaves the shown
                // state as it was.
                accelOff_ = write.value != 0;
                showAccelState();
                if (!journal.empty()) {
                    setStatus(accelStatusText() + journal);
                }
                return;
            }
            setStatus(
                notConfirmedText("The acceleration schedule switch (" + wordTitle(write.word) + ")",
                                 report) +
                journal);
            return;
        case Kind::Store:
            return;  // the store goes through runStore()
    }
}

std::map<int, std::int32_t> CalibrationSession::unstoredWords() const {
    std::map<int, std::int32_t> words;
    const ValveImage& valve = host_.link().image();
    // The words come from the link's image list of unstored words, not from confirmed_, so writes
    // from before this dialog are included.
    for (const int word : valve.unstoredWords()) {
        words[word] = valve[word];
    }
    return words;
}

void CalibrationSession::runStore() {
    store_.run(unstoredWords(), count_, [this](const StoreOutcome& outcome) {
        inFlight_ = false;
        // After a successful store the undecided words are named once and then forgotten. A
        // waiting save-and-close becomes a close request, which closeIfAsked() carries out.
        if (outcome.stored()) {
            unstored_ = false;
            std::string text = kSavedText;
            if (!outcome.text.empty()) {
                text += "\n" + outcome.text;
            }
            setStatus(text + undecidedText());
            undecided_.clear();
            if (closeAfterStore_) {
                closeRequested_ = true;
            }
        } else {
            // A failed store cancels the close, so the dialog stays open with the reason shown.
            closeAfterStore_ = false;
            setStatus(outcome.text);
        }
        pump();
        closeIfAsked();
    });
}

std::string CalibrationSession::undecidedText() const {
    std::string text;
    for (const auto& [word, held] : undecided_) {
        text.append("\n").append(settings::wordTitle(word)).append(": no echo; ");
        if (held) {
            text.append("the valve was read to hold ")
                .append(std::to_string(settings::shownValue(word, *held)));
        } else {
            text.append("what the valve holds is unknown");
        }
    }
    // With no undecided words the result is empty and the status gains nothing.
    return text.empty() ? text : std::string("\nStored as the valve holds them:").append(text);
}

void CalibrationSession::showAccelState() {
    if (dialog_ == nullptr) {
        return;
    }
    dialog_->setAccelButtonText(accelOff_ ? "Enable" : "Disable");
    dialog_->setStatus(accelStatusText());
}

void CalibrationSession::switchAccel() {
    if (dialog_ == nullptr || driver_.running() || refuseUnconnected()) {
        return;
    }
    if (!dialogs::askPassword(dialog_)) {
        return;
    }
    enqueue({Kind::Accel, settings::word::kAccelOff, accelOff_ ? 0 : 1});
}

void CalibrationSession::print() {
    if (!options_.print) {
        setStatus(kTravelerNotAvailableText);
        return;
    }
    options_.print(dialog_, image_, count_, unstored_);
}

void CalibrationSession::saveAndClose() {
    // The wait message is shown only for a run; refuseUnconnected() sets its own status.
    if (dialog_ == nullptr || runUnderWay() || refuseUnconnected()) {
        if (runUnderWay()) {
            setStatus("Wait for Update All to finish, then try again.");
        }
        return;
    }
    // Committing the focused field first queues its write ahead of the store.
    if (const auto field = dialog_->focusedField()) {
        commitField(*field);
    }
    std::string unknown;
    // Words with a read-back value are stored as read; only words whose value is unknown need the
    // user's consent.
    for (const auto& [word, held] : undecided_) {
        if (!held) {
            unknown.append("\n").append(settings::wordTitle(word));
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

void CalibrationSession::requestClose() {
    if (dialog_ == nullptr) {
        return;
    }
    // closeIfAsked() finishes at once only if nothing is busy. Otherwise a later answer's
    // closeIfAsked() closes the dialog.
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

void CalibrationSession::closeIfAsked() {
    // busy() also counts queued writes and an Update All still waiting, so none of them is cut off
    // by the close.
    if (closeRequested_ && dialog_ != nullptr && !busy()) {
        dialog_->finish();
    }
}

}  // namespace app::calibration

namespace app {

void runCalibrationData(ToolHost& host, const CalibrationToolOptions& options) {
    // Writes need a controller whose settings were read in this connection;
    // the dialog opens all the same, to read and print the settings.
    // Monitoring goes on while it is open.
    const bool connected = waitForSettings(host);
    // The session outlives the dialog so that end() can hand the confirmed words on; its
    // destructor then makes the line's queue forget this session.
    calibration::CalibrationSession session(host, options, connected);
    session.run();
    session.end();
}

}  // namespace app
