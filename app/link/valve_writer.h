#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/link/clock.h"
#include "app/link/line_queue.h"
#include "modbus/transaction.h"
#include "settings/write_journal.h"

namespace app {

// What became of one write.
struct WriteReport {
    int reg = 0;
    std::int32_t value = 0;
    std::optional<std::int32_t> before;
    modbus::TransactionOutcome outcome;
    std::string journalError;  // set when the outcome line could not be journalled
    // Without a decisive answer (no echo, another echo) the register is read
    // again: what the valve holds now, when that read was answered.
    std::optional<std::int32_t> held;
    // The echo came, but after the time limit: the controller carried the
    // write out late.
    bool lateEcho = false;
    std::int64_t decidedAtSeconds = 0;  // calendar time the outcome was known

    bool confirmed() const { return outcome.result == modbus::TransactionResult::Confirmed; }
    // Sent without a decisive answer: the valve may or may not hold it.
    bool undecided() const {
        return outcome.result == modbus::TransactionResult::NoReply ||
               outcome.result == modbus::TransactionResult::Unconfirmed;
    }
    // "confirmed"; "no reply within 5000 ms; the valve holds 4000" ...
    std::string text() const;
};

// The one path a value takes into a valve: the valve's serial number is read
// from the valve itself when it is not known yet, the attempt's "sending"
// line goes into that valve's write journal and to the disk (nothing is sent
// when it cannot), then one function-6 write is queued on the line, sent
// once and confirmed by its echo, and the outcome line follows. A write
// without a decisive answer is followed by a read of the register, so the
// report (and the journal) say what the valve holds.
class ValveWriter {
  public:
    struct Config {
        std::string tool;  // who writes, for the journal
        int address = 1;
        int timeoutMs = modbus::kWriteEchoTimeoutMs;
        std::string journalFolder;  // NVLLiquidValve/journal
    };
    using Done = std::function<void(const WriteReport&)>;
    // Told of every decided write, before `done`: the link keeps its image
    // of the valve with it.
    using Observer = std::function<void(const WriteReport&)>;

    ValveWriter(LineQueue& queue, const Clock& clock, Config config);
    ~ValveWriter();
    ValveWriter(const ValveWriter&) = delete;
    ValveWriter& operator=(const ValveWriter&) = delete;

    // The valve's serial number as read from it in this connection; without
    // it the first write reads register 119 first.
    void setSerialNumber(std::optional<int> serial) { serial_ = serial; }
    std::optional<int> serialNumber() const { return serial_; }
    const Config& config() const { return config_; }
    void setAddress(int address) { config_.address = address; }
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Writes `value` to `reg`; `before` is what the valve was last known to
    // hold, for the journal. `done` is called once. False when a write is
    // still under way (nothing is sent).
    bool write(int reg, std::int32_t value, std::optional<std::int32_t> before, Done done);
    bool busy() const { return busy_; }
    // Attempts this writer journalled (sending lines), for tests and
    // summaries.
    int journalled() const { return journalled_; }

  private:
    void withSerialNumber(std::function<void(const std::string& error)> next);
    void send(int reg, std::int32_t value, std::optional<std::int32_t> before);
    void readBack(WriteReport report, std::int64_t id, int attemptsLeft);
    // The outcome line of journal entry `id`.
    void decide(WriteReport& report, std::int64_t id);
    void finish(const WriteReport& report);

    LineQueue& queue_;
    const Clock& clock_;
    Config config_;
    settings::WriteJournal journal_;
    std::optional<int> serial_;
    bool busy_ = false;
    int journalled_ = 0;
    // The journal entry of the write waiting in the queue, until its answer.
    std::optional<std::int64_t> writeInQueue_;
    Done done_;
    Observer observer_;
    // Callbacks queued on the line check this, so none runs after the
    // writer is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
