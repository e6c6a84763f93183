#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/link/line_queue.h"
#include "modbus/transaction.h"
#include "settings/settings_image.h"

namespace app {

// What a read of the controller found.
struct ValveSnapshot {
    bool ok = false;
    bool silent = false;      // the controller did not answer at all
    std::string error;        // why it failed, when not ok
    int softwareVersion = 0;  // live register 11: the version times ten
    int settingsWordCount = 0;
    std::vector<std::int32_t> live;  // registers 0..19, after a whole read
    settings::SettingsImage image{};
};

// Reads the controller through the line's queue, as the monitoring cycle
// does: each request goes after a lone SUB byte that wakes the controller. A
// whole read learns the software version from the live block, and with it
// the number of settings words, before it reads the settings block.
class ValveReader {
  public:
    using Done = std::function<void(const ValveSnapshot&)>;

    ValveReader(LineQueue& queue, int address, int timeoutMs = modbus::kDefaultReplyTimeoutMs);
    ~ValveReader();
    ValveReader(const ValveReader&) = delete;
    ValveReader& operator=(const ValveReader&) = delete;

    void setAddress(int address) { address_ = address; }

    // The live block (tried up to three times, as a sleeping controller may
    // miss the first request), then the settings block. `done` is called
    // once.
    void readAll(Done done);
    // The settings block alone, for a controller whose word count is known.
    void readSettings(int settingsWordCount, Done done);

  private:
    void readLive(int attemptsLeft);
    void readBlock(int attemptsLeft);
    void fail(const modbus::TransactionOutcome& outcome, const std::string& what);
    void finish();

    LineQueue& queue_;
    int address_;
    int timeoutMs_;
    ValveSnapshot snapshot_;
    Done done_;
    // Answers that come after the reader is gone are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
