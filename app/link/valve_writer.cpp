#include "app/link/valve_writer.h"

#include "settings/register_map.h"

namespace app {

namespace {

std::string nameOfRegister(int reg) {
    if (reg == settings::kSaveDataRegister) {
        return settings::parameterName(settings::word::kSaveDataCommand);
    }
    const auto word = settings::wordOfRegister(reg);
    return word ? settings::parameterName(*word) : "register " + std::to_string(reg);
}

settings::WriteOutcome journalOutcome(modbus::TransactionResult result) {
    switch (result) {
        case modbus::TransactionResult::Confirmed:
            return settings::WriteOutcome::Confirmed;
        case modbus::TransactionResult::Refused:
            return settings::WriteOutcome::Refused;
        case modbus::TransactionResult::NoReply:
            return settings::WriteOutcome::NoReply;
        case modbus::TransactionResult::Unconfirmed:
            return settings::WriteOutcome::Unconfirmed;
        case modbus::TransactionResult::NotSent:
            break;
    }
    return settings::WriteOutcome::NotSent;
}

modbus::TransactionOutcome notSent(const std::string& why) {
    modbus::TransactionOutcome outcome;
    outcome.result = modbus::TransactionResult::NotSent;
    outcome.detail = "not sent: " + why;
    return outcome;
}

}  // namespace

ValveWriter::ValveWriter(LineSession& session, const Clock& clock, Config config)
    : session_(session),
      clock_(clock),
      config_(std::move(config)),
      journal_(config_.journalFolder) {}

bool ValveWriter::write(int reg, std::int32_t value, std::optional<std::int32_t> before,
                        Done done) {
    if (busy_ || session_.busy()) {
        return false;
    }
    busy_ = true;
    done_ = std::move(done);
    // A value that cannot be sent exactly puts nothing on the wire, not even
    // the serial number read.
    const auto probe = modbus::Transaction::write(config_.address, reg, value, config_.timeoutMs);
    if (probe.outcome()) {
        finish({*probe.outcome(), {}});
        return true;
    }
    withSerialNumber([this, reg, value, before](const std::string& error) {
        if (!error.empty()) {
            finish({notSent(error), {}});
            return;
        }
        send(reg, value, before);
    });
    return true;
}

void ValveWriter::withSerialNumber(std::function<void(const std::string& error)> next) {
    const auto openJournal = [this, next] {
        std::string error;
        if (!journal_.open(*serial_, error)) {
            next(error + " Nothing was sent: a valve must not change without a record.");
            return;
        }
        next({});
    };
    if (serial_) {
        openJournal();
        return;
    }
    const int serialRegister = settings::registerOfWord(settings::word::kSerialNumber);
    session_.run(modbus::Transaction::read(config_.address, serialRegister, 1, config_.timeoutMs),
                 [this, next, openJournal](const modbus::TransactionOutcome& outcome) {
                     if (outcome.result != modbus::TransactionResult::Confirmed ||
                         outcome.words.size() != 1) {
                         next(
                             "the valve's serial number could not be read for the write "
                             "journal (" +
                             modbus::describe(outcome) + ")");
                         return;
                     }
                     serial_ = outcome.words[0];
                     openJournal();
                 });
}

void ValveWriter::send(int reg, std::int32_t value, std::optional<std::int32_t> before) {
    settings::JournalEntry entry;
    entry.when = static_cast<std::time_t>(clock_.now().calendarSeconds);
    entry.tool = config_.tool;
    entry.reg = reg;
    entry.name = nameOfRegister(reg);
    entry.before = before;
    entry.sent = value;
    entry.store = reg == settings::kSaveDataRegister && value == settings::kStoreCommand;
    // The journal first: the request goes out only once its line is on the
    // disk, so a valve never changes without a record.
    std::string error;
    const std::optional<std::int64_t> journalled = journal_.sending(entry, error);
    if (!journalled) {
        finish(
            {notSent(error + " Nothing was sent: a valve must not change without a record."), {}});
        return;
    }
    ++journalled_;
    const bool started = session_.run(
        modbus::Transaction::write(config_.address, reg, value, config_.timeoutMs),
        [this, journalled](const modbus::TransactionOutcome& outcome) {
            WriteReport report{outcome, {}};
            journal_.decided(*journalled, journalOutcome(outcome.result), modbus::describe(outcome),
                             static_cast<std::time_t>(clock_.now().calendarSeconds),
                             report.journalError);
            finish(report);
        });
    if (!started) {
        const modbus::TransactionOutcome outcome = notSent("another request was under way");
        WriteReport report{outcome, {}};
        journal_.decided(*journalled, settings::WriteOutcome::NotSent, modbus::describe(outcome),
                         entry.when, report.journalError);
        finish(report);
    }
}

void ValveWriter::finish(const WriteReport& report) {
    busy_ = false;
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(report);
    }
}

}  // namespace app
