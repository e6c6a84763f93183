/*
 * Runs the Valve Settings register list. runValveSettings checks for a connected controller, the
 * software version and the password, then a session copies the link's image and turns the dialog's
 * four buttons into change, save, print and close. Change writes one parsed value through the
 * tool's writer, and save first sends a typed but unsent value, then runs the store command. Only
 * one write or store may be pending at a time, and a close request waits until it ends. Afterwards
 * end saves the working copy and checks the confirmed words.
 */
#include "app/tools/valve_settings_tool.h"

#include <memory>

#include "app/link/live_link.h"
#include "app/link/store_command.h"
#include "app/tools/controller_gate.h"
#include "app/tools/live_trend_feed.h"
#include "app/tools/tool_line.h"
#include "app/tools/working_copy.h"
#include "app/tools/write_texts.h"
#include "dialogs/message_box.h"
#include "dialogs/password_dialog.h"
#include "dialogs/valve_settings_dialog.h"
#include "settings/register_list.h"
#include "settings/register_map.h"

namespace app {

namespace {

using dialogs::BoxButtons;
using dialogs::BoxIcon;

constexpr const char* kToolName = "Valve Settings";
// Software version 1.8, as live register 11 holds it.
constexpr int kFirstSoftwareVersion = 18;

// One open register list: the image (only confirmed values) and the one
// write that may wait for its answer.
class ValveSettingsSession {
  public:
    // The fields initialise in declaration order, so line_ exists before store_ takes its writer
    // and reader; image_ and count_ are copied from the link once.
    ValveSettingsSession(ToolHost& host, const PrintHook& print)
        : host_(host),
          print_(print),
          line_(std::make_unique<ToolLine>(host.link(), kToolName)),
          count_(host.link().image().wordCount()),
          image_(host.link().image().words()),
          store_(line_->writer(), line_->reader()) {}

    void run() {
        dialogs::ValveSettingsDialog dialog(host_.toolParent(),
                                            settings::registerRows(image_, count_),
                                            {[this] { change(); }, [this] { save(); },
                                             [this] { print(); }, [this] { requestClose(); }});
        // dialog_ points at this stack dialog only while exec runs, and callbacks arriving later
        // find nullptr and skip every dialog update.
        dialog_ = &dialog;
        // The feed lives only for the duration of exec and goes out of scope when run returns.
        const LiveTrendFeed trend(host_.link(), dialog.liveTrend());
        dialog.exec();
        dialog_ = nullptr;
    }

    // confirmed_ maps each word the valve echoed during the session to its value, for the
    // read-back check.
    void end() { endSettingsTool(host_, kToolName, confirmed_); }

  private:
    void change() {
        const auto row = dialog_->selectedRow();
        // Nothing happens with no row selected or while a write or store is pending, so a second
        // request cannot overlap the first.
        if (!row || inFlight_) {
            return;
        }
        const int word = *row;
        if (!dialog_->editModified()) {
            dialog_->setStatus("Type a new value for " + settings::wordTitle(word) + " first.");
            return;
        }
        // A refused text carries its reason in parsed.refusal, and in that case nothing goes to
        // the valve.
        const settings::ParsedValue parsed =
            settings::parseRegisterRowText(word, dialog_->editText(), count_);
        if (!parsed) {
            dialog_->setStatus(parsed.refusal + " Nothing was sent.");
            return;
        }
        const std::int32_t value = *parsed.value;
        // The register is looked up from the word, and the word's current image value goes along
        // as the value before the write.
        write(settings::registerOfWord(word), value, image_[static_cast<std::size_t>(word)],
              [this, word, value](const WriteReport& report) { changed(word, value, report); });
    }

    void changed(int word, std::int32_t value, const WriteReport& report) {
        const std::string title = settings::wordTitle(word);
        // On an unconfirmed write the image keeps its old value, unless report.held says what the
        // valve holds now; the row and the edit field are reset to that value.
        if (!report.confirmed()) {
            if (report.held) {
                // Read after the undecided write: what the valve holds.
                image_[static_cast<std::size_t>(word)] = *report.held;
            }
            if (dialog_ != nullptr) {
                const std::string shown =
                    settings::registerRowValue(word, image_[static_cast<std::size_t>(word)]);
                dialog_->setRowValue(word, shown);
                dialog_->setEditText(shown);
                dialog_->setStatus("");
            }
            dialogs::showMessageBox({nullptr,
                                     "Unable to write new value.\n" +
                                         notConfirmedText(title, report) + journalNote(report),
                                     "", BoxIcon::Warning, BoxButtons::Ok});
            return;
        }
        // A confirmed write updates the image and confirmed_, and it marks the settings unstored
        // until a store succeeds.
        image_[static_cast<std::size_t>(word)] = value;
        confirmed_[word] = value;
        unstored_ = true;
        if (word == settings::word::kModbusAddress) {
            // The valve answers at its new address from now on; the echo came
            // from the old one.
            line_->setAddress(value);
        }
        if (dialog_ != nullptr) {
            dialog_->setRowValue(word, settings::registerRowValue(word, value));
            dialog_->setEditText(settings::registerRowValue(word, value));
            dialog_->setStatus(title + " is now " + settings::registerRowValue(word, value) + ".");
        }
        dialogs::showMessageBox(
            {nullptr, "Value is updated" + journalNote(report), "", BoxIcon::None, BoxButtons::Ok});
    }

    void save() {
        if (inFlight_ || dialog_ == nullptr) {
            return;
        }
        const auto row = dialog_->selectedRow();
        // Text equal to the row's shown value counts as nothing to send, so save goes straight to
        // the store.
        if (row && dialog_->editModified() &&
            dialog_->editText() !=
                settings::registerRowValue(*row, image_[static_cast<std::size_t>(*row)])) {
            // A value typed and never sent: it is written first, confirmed,
            // and only then are the settings stored.
            const int word = *row;
            const settings::ParsedValue parsed =
                settings::parseRegisterRowText(word, dialog_->editText(), count_);
            if (!parsed) {
                dialog_->setStatus(parsed.refusal + " Nothing was sent and nothing was stored.");
                return;
            }
            const std::int32_t value = *parsed.value;
            // The store runs only inside the write's callback after a confirmed echo; closeIfAsked
            // then runs after this handler, finds the store pending and waits.
            write(settings::registerOfWord(word), value, image_[static_cast<std::size_t>(word)],
                  [this, word, value](const WriteReport& report) {
                      changed(word, value, report);
                      if (report.confirmed()) {
                          store();
                      } else if (dialog_ != nullptr) {
                          dialog_->setStatus("Nothing was stored: " + settings::wordTitle(word) +
                                             " was not written.");
                      }
                  });
            return;
        }
        store();
    }

    // The store command, checked by reading the valve when its echo is lost.
    void store() {
        inFlight_ = true;
        dialog_->setBusy(true);
        // The expected values are the link's unstored words as the link's image holds them, not
        // this session's image_.
        std::map<int, std::int32_t> expected;
        const ValveImage& valve = host_.link().image();
        for (const int word : valve.unstoredWords()) {
            expected[word] = valve[word];
        }
        store_.run(expected, count_, [this](const StoreOutcome& outcome) {
            inFlight_ = false;
            if (dialog_ != nullptr) {
                dialog_->setBusy(false);
            }
            if (!outcome.stored()) {
                dialogs::showMessageBox({host_.toolParent(), outcome.text, "Warning",
                                         BoxIcon::Warning, BoxButtons::Ok});
            } else {
                unstored_ = false;
                dialogs::showMessageBox(
                    {host_.toolParent(),
                     "New settings are saved." + (outcome.text.empty() ? "" : "\n" + outcome.text),
                     "Information", BoxIcon::None, BoxButtons::Ok});
            }
            // A close requested during the store takes effect here, once the result has been
            // shown.
            closeIfAsked();
        });
    }

    void write(int reg, std::int32_t value, std::optional<std::int32_t> before,
               std::function<void(const WriteReport&)> done) {
        // The "Writing..." status is cleared in the callback only if nothing has replaced it in
        // the meantime.
        inFlight_ = true;
        dialog_->setBusy(true);
        dialog_->setStatus("Writing...");
        line_->writer().write(reg, value, before, [this, done](const WriteReport& report) {
            inFlight_ = false;
            if (dialog_ != nullptr) {
                dialog_->setBusy(false);
                if (dialog_->status() == "Writing...") {
                    dialog_->setStatus("");
                }
            }
            done(report);
            // A close requested while writing is honoured here, after the caller's done handler
            // has run.
            closeIfAsked();
        });
    }

    // Returns an empty string when the journal was written, otherwise a line to append to a
    // message.
    static std::string journalNote(const WriteReport& report) {
        return report.journalError.empty()
                   ? std::string()
                   : "\nThe write journal could not be written: " + report.journalError;
    }

    // Without a print hook the button only shows a status; otherwise the hook gets the session
    // image and whether confirmed changes still await a store.
    void print() {
        if (!print_) {
            dialog_->setStatus(kTravelerNotAvailableText);
            return;
        }
        print_(dialog_, image_, count_, unstored_);
    }

    // A close is deferred while a write or store is pending; closeIfAsked runs again when each one
    // finishes.
    void requestClose() {
        closeRequested_ = true;
        closeIfAsked();
    }

    void closeIfAsked() {
        if (closeRequested_ && !inFlight_ && dialog_ != nullptr) {
            dialog_->finish();
        }
    }

    ToolHost& host_;
    // This is a reference, so the caller's hook must outlive the session, as it does in
    // runValveSettings.
    const PrintHook& print_;
    std::unique_ptr<ToolLine> line_;
    int count_;
    settings::SettingsImage image_;
    StoreCommand store_;
    // Non-null only while exec is running inside run.
    dialogs::ValveSettingsDialog* dialog_ = nullptr;
    std::map<int, std::int32_t> confirmed_;
    // Set by write and store and cleared in their callbacks; while it is set, change, save and
    // close all wait.
    bool inFlight_ = false;
    // Set by a confirmed change and cleared by a successful store, then passed to the print hook.
    bool unstored_ = false;
    bool closeRequested_ = false;
};

}  // namespace

// The checks run in order, and any failure returns before a session exists.
void runValveSettings(ToolHost& host, const PrintHook& print) {
    if (!requireConnectedController(host)) {
        return;
    }
    if (host.link().state().softwareVersion() < kFirstSoftwareVersion) {
        dialogs::showMessageBox({host.toolParent(),
                                 "Please use HyperTerminal to calibrate the valve", "Information",
                                 BoxIcon::None, BoxButtons::Ok});
        return;
    }
    if (!dialogs::askPassword(host.toolParent())) {
        return;
    }
    // Monitoring goes on while the list is open.
    ValveSettingsSession session(host, print);
    session.run();
    // end runs whenever exec returns, even if every write was refused, and checks whatever
    // confirmed_ holds.
    session.end();
}

}  // namespace app
