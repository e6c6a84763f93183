#pragma once

// The Calibration Data tool's session: one open dialog and what it holds.
// Its Update All run is defined in calibration_update_all.cpp.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/link/live_link.h"
#include "app/link/run_driver.h"
#include "app/link/store_command.h"
#include "app/tools/calibration_tool.h"
#include "app/tools/controller_gate.h"
#include "app/tools/live_trend_feed.h"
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

namespace app::calibration {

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

inline std::string wordTitle(int word) {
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

    void run();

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

    void setStatus(const std::string& text);

    bool refuseUnconnected();

    void commitField(int word);

    void changeSetting();

    void enqueue(const Write& write);

    void pump();

    // The link's image took the word already (the writer reports there).
    void confirmedWord(int word, std::int32_t value);

    void written(const Write& write, const WriteReport& report);

    // The words written since the last confirmed store, as the valve
    // confirmed them: what the store is meant to keep.
    std::map<int, std::int32_t> unstoredWords() const;

    void runStore();

    // Words whose write had no decisive answer in this session, named when
    // the settings are stored: "Maximum Flow (register 117): no echo; the
    // valve was read to hold 4100".
    std::string undecidedText() const;

    std::string accelStatusText() const { return accelOff_ ? kAccelOffText : kAccelOnText; }

    void showAccelState();

    void switchAccel();

    void print();

    // A run (or its serial number check) holds the writer; single writes
    // only queue ahead of what is asked next.
    bool runUnderWay() const { return checking_ || driver_.running() || updateAllAsked_; }

    void saveAndClose();

    void updateAll();

    // The image goes only into the valve it came from: its serial number is
    // read from the valve on the line first.
    void checkValveThenRun(settings::WriteRun run);

    void startRun(settings::WriteRun run);

    void runFinished(const settings::WriteRun& run);

    void endRun(const std::string& text, bool silence);

    void requestClose();

    // Closes once no write waits for its answer.
    void closeIfAsked();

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

}  // namespace app::calibration
