/*
 * Writes every calibration field of the open dialog to the valve as one confirmed run, then sends
 * the store command. updateAll parses the fields into a copy of the image and builds a run sorted
 * by word. checkValveThenRun reads the valve's serial number first, so a run never goes to a valve
 * other than the one the image came from. startRun hands the run to driver_, whose callbacks
 * refresh each confirmed field and the progress line. runFinished stores on success and saves the
 * working copy, and endRun is the one exit that resets the form and the status.
 */
#include <algorithm>

#include "app/tools/calibration_session.h"

// Update All: the form's fields written as one run, then the store command.

namespace app::calibration {

void CalibrationSession::updateAll() {
    // Only the run-under-way case sets a status here; the other refusals return from this method
    // without one.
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
    // Parsing into a copy leaves image_ untouched when a field is refused, so nothing reaches the
    // image until the valve confirms it.
    settings::SettingsImage runImage = image_;
    for (const int word : settings::calibrationFieldWords()) {
        // Words that wordInSet rejects for count_ are skipped here and again when the run is
        // built, so both loops cover the same words.
        if (!settings::wordInSet(word, count_)) {
            continue;
        }
        const settings::ParsedValue parsed =
            settings::parseWordText(word, dialog_->fieldText(word));
        // The first field that does not parse ends the click, and every field parsed before it is
        // dropped with runImage.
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
    // Sorting by word number makes the run write in ascending word order, whatever order
    // calibrationFieldWords gives.
    std::sort(
        words.begin(), words.end(),
        [](const settings::RunWord& a, const settings::RunWord& b) { return a.word < b.word; });
    settings::WriteRun run(std::move(words), count_, false);
    // A non-empty refusal from WriteRun is shown as it stands, and nothing is sent.
    if (!run.refusal().empty()) {
        setStatus(run.refusal());
        return;
    }
    // checking_ covers the serial-number read, and the dialog stays in its running state until
    // endRun.
    checking_ = true;
    dialog_->setRunning(true);
    setStatus(kRunningText);
    checkValveThenRun(std::move(run));
}

void CalibrationSession::checkValveThenRun(settings::WriteRun run) {
    ValveWriter& writer = line_->writer();
    // The run is moved into a shared_ptr so the reply callback, which captures it, owns it until
    // the answer comes.
    auto pending = std::make_shared<settings::WriteRun>(std::move(run));
    // A one-register read of the serial number with the default reply timeout; the callback is
    // tied to this session.
    line_->queue().submit(
        {modbus::Transaction::read(writer.config().address,
                                   settings::registerOfWord(settings::word::kSerialNumber), 1,
                                   modbus::kDefaultReplyTimeoutMs)},
        [this, pending](const modbus::TransactionOutcome& outcome) {
            checking_ = false;
            if (outcome.result != modbus::TransactionResult::Confirmed ||
                outcome.words.size() != 1) {
                // Only NoReply is passed as silence, so only then does endRun put the time-out
                // line above the description.
                endRun("The valve's serial number could not be read before Update All (" +
                           modbus::describe(outcome) + "). Nothing was written.",
                       outcome.result == modbus::TransactionResult::NoReply);
                return;
            }
            const std::int32_t valveSerial = outcome.words[0];
            // A non-empty text means the image's serial number is not the valve's; the run is
            // dropped and nothing is written.
            const std::string other =
                settings::otherValveRefusal(image_[settings::word::kSerialNumber], valveSerial);
            if (!other.empty()) {
                endRun(other, false);
                return;
            }
            // The writer takes the serial number just read from the valve before any word of the
            // run goes out.
            line_->writer().setSerialNumber(valveSerial);
            startRun(std::move(*pending));
        },
        this);
}

void CalibrationSession::startRun(settings::WriteRun run) {
    const bool started =
        driver_.start(std::move(run), image_,
                      {[this](const settings::RunWord& w) {
                           // The driver has put the word into the image already.
                           confirmedWord(w.word, w.value);
                           // Only words marked as fields get text, and that text is the ledger's
                           // confirmed text, not what was typed.
                           if (dialog_ != nullptr && settings::wordInfo(w.word).field) {
                               dialog_->setFieldText(w.word, ledger_.confirmedText(w.word));
                           }
                       },
                       [this](int written, int total) {
                           // For example, after the third of twelve words the status reads "3 of
                           // 12 written" under the running text.
                           setStatus(std::string(kRunningText) + "\n" + std::to_string(written) +
                                     " of " + std::to_string(total) + " written");
                       },
                       [this](const settings::WriteRun& finished) { runFinished(finished); }});
    // When the driver refuses to start, the session still ends through endRun, so the form leaves
    // its running state.
    if (!started) {
        endRun("Update All could not start. Nothing was written.", false);
    }
}

void CalibrationSession::runFinished(const settings::WriteRun& run) {
    if (!run.succeeded()) {
        // failedForSilence decides from the failure text whether the time-out line is shown first.
        endRun(run.failureText(), failedForSilence(run.failureText()));
        return;
    }
    // Every field was confirmed: now the store, checked when its echo
    // is lost.
    checking_ = true;
    // The total is captured by value because the run is not kept; when the store fails, the text
    // reads "N of N written", since every word was confirmed.
    store_.run(unstoredWords(), count_, [this, total = run.total()](const StoreOutcome& outcome) {
        checking_ = false;
        if (!outcome.stored()) {
            endRun(std::to_string(total) + " of " + std::to_string(total) +
                       " written, not stored. " + outcome.text,
                   false);
            return;
        }
        // Only a confirmed store clears unstored_ and undecided_.
        unstored_ = false;
        undecided_.clear();
        std::string text = kRunDoneText;
        // A working copy that cannot be saved does not change the outcome; it only adds a line to
        // the status.
        if (!host_.link().saveWorkingCopy()) {
            text += "\nThe working copy CalibData.dat could not be written.";
        }
        endRun(text, false);
    });
}

// Every way out of a run ends here: fields are refilled from the ledger, so edits the valve did
// not confirm are replaced by its values.
void CalibrationSession::endRun(const std::string& text, bool silence) {
    if (dialog_ != nullptr) {
        dialog_->setRunning(false);
        // Every field shows what the valve confirmed (or what it held).
        for (const int word : settings::calibrationFieldWords()) {
            if (settings::wordInSet(word, count_)) {
                dialog_->setFieldText(word, ledger_.confirmedText(word));
            }
        }
    }
    // With silence, the time-out text comes first and the reason follows on the next line.
    setStatus(silence ? std::string(kTimeOutText) + "\n" + text : text);
    pump();
    closeIfAsked();
}

}  // namespace app::calibration
