#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/clock.h"
#include "app/link/line_session.h"
#include "modbus/transaction.h"
#include "settings/write_journal.h"

namespace app {

// What became of one write.
struct WriteReport {
    modbus::TransactionOutcome outcome;
    std::string journalError;  // set when the attempt could not be journalled afterwards

    bool confirmed() const { return outcome.result == modbus::TransactionResult::Confirmed; }
    std::string text() const { return modbus::describe(outcome); }
};

// The one path a value takes into a valve: the write journal is opened first
// (nothing is sent when it cannot be written), the valve's serial number is
// read from the valve itself when it is not known yet, then one function-6
// write is sent and confirmed by its echo, and the attempt is journalled with
// its result.
class ValveWriter {
  public:
    struct Config {
        std::string tool;  // who writes, for the journal
        int address = 1;
        int timeoutMs = modbus::kDefaultReplyTimeoutMs;
        std::string journalFolder;  // NVLLiquidValve/journal
    };
    using Done = std::function<void(const WriteReport&)>;

    ValveWriter(LineSession& session, const Clock& clock, Config config);

    // The valve's serial number as read from it in this connection; without
    // it the first write reads register 119 first.
    void setSerialNumber(std::optional<int> serial) { serial_ = serial; }
    std::optional<int> serialNumber() const { return serial_; }
    const Config& config() const { return config_; }
    void setAddress(int address) { config_.address = address; }

    // Writes `value` to `reg`; `before` is what the settings image held, for
    // the journal. `done` is called once. False when a write is still under
    // way (nothing is sent).
    bool write(int reg, std::int32_t value, std::optional<std::int32_t> before, Done done);
    bool busy() const { return busy_; }
    // Journal lines written by this writer, for tests and summaries.
    int journalled() const { return journalled_; }

  private:
    void withSerialNumber(std::function<void(const std::string& error)> next);
    void send(int reg, std::int32_t value, std::optional<std::int32_t> before);
    void finish(const WriteReport& report);

    LineSession& session_;
    const Clock& clock_;
    Config config_;
    settings::WriteJournal journal_;
    std::optional<int> serial_;
    bool busy_ = false;
    int journalled_ = 0;
    Done done_;
};

}  // namespace app
