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

// Reads of the register after a write without a decisive answer.
constexpr int kReadBackAttempts = 2;

modbus::TransactionOutcome notSent(const std::string& why) {
    modbus::TransactionOutcome outcome;
    outcome.result = modbus::TransactionResult::NotSent;
    outcome.detail = "not sent: " + why;
    return outcome;
}

bool isStore(int reg, std::int32_t value) {
    return reg == settings::kSaveDataRegister && value == settings::kStoreCommand;
}

WriteReport reportOf(int reg, std::int32_t value, std::optional<std::int32_t> before,
                     const modbus::TransactionOutcome& outcome) {
    WriteReport report;
    report.reg = reg;
    report.value = value;
    report.before = before;
    report.outcome = outcome;
    return report;
}

}  // namespace

std::string WriteReport::text() const {
    std::string text = modbus::describe(outcome);
    if (lateEcho) {
        text += "; the echo came late, so the controller did carry it out";
    }
    if (undecided() && !isStore(reg, value)) {
        text += held ? "; the valve now holds " + std::to_string(*held)
                     : std::string("; what the valve holds now could not be read");
    }
    return text;
}

ValveWriter::ValveWriter(LineQueue& queue, const Clock& clock, Config config)
    : queue_(queue), clock_(clock), config_(std::move(config)), journal_(config_.journalFolder) {}

ValveWriter::~ValveWriter() {
    *alive_ = false;
    queue_.forget(this);
}

bool ValveWriter::write(int reg, std::int32_t value, std::optional<std::int32_t> before,
                        Done done) {
    if (busy_) {
        return false;
    }
    busy_ = true;
    done_ = std::move(done);
    // A value that cannot be sent exactly puts nothing on the wire, not even
    // the serial number read.
    const auto probe = modbus::Transaction::write(config_.address, reg, value, config_.timeoutMs);
    if (probe.outcome()) {
        finish(reportOf(reg, value, before, *probe.outcome()));
        return true;
    }
    withSerialNumber([this, reg, value, before](const std::string& error) {
        if (!error.empty()) {
            finish(reportOf(reg, value, before, notSent(error)));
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
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::read(config_.address, serialRegister, 1,
                                   modbus::kDefaultReplyTimeoutMs)},
        [this, alive, next, openJournal](const modbus::TransactionOutcome& outcome) {
            if (alive.expired()) {
                return;
            }
            if (outcome.result != modbus::TransactionResult::Confirmed ||
                outcome.words.size() != 1) {
                next("the valve's serial number could not be read for the write journal (" +
                     modbus::describe(outcome) + ")");
                return;
            }
            serial_ = outcome.words[0];
            openJournal();
        },
        this);
}

void ValveWriter::send(int reg, std::int32_t value, std::optional<std::int32_t> before) {
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::write(config_.address, reg, value, config_.timeoutMs)},
        [this, alive, reg, value, before](const modbus::TransactionOutcome& outcome) {
            if (alive.expired()) {
                return;
            }
            WriteReport report = reportOf(reg, value, before, outcome);
            if (report.undecided() && !isStore(reg, value)) {
                readBack(report, kReadBackAttempts);
                return;
            }
            journal(report);
            if (report.confirmed() &&
                reg == settings::registerOfWord(settings::word::kSerialNumber)) {
                // The valve goes by its new number from now on: its later
                // writes belong in that number's journal.
                serial_ = value;
            }
            finish(report);
        },
        this);
}

void ValveWriter::readBack(WriteReport report, int attemptsLeft) {
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::read(config_.address, report.reg, 1, modbus::kDefaultReplyTimeoutMs)},
        [this, alive, report, attemptsLeft](const modbus::TransactionOutcome& outcome) mutable {
            if (alive.expired()) {
                return;
            }
            report.lateEcho = report.lateEcho || queue_.takeLateEcho(report.reg, report.value);
            if (outcome.result == modbus::TransactionResult::Confirmed &&
                outcome.words.size() == 1) {
                report.held = outcome.words[0];
            } else if (outcome.result == modbus::TransactionResult::NoReply && attemptsLeft > 1) {
                // A controller still busy carrying out the write may not
                // have heard the read.
                readBack(report, attemptsLeft - 1);
                return;
            }
            journal(report);
            finish(report);
        },
        this);
}

void ValveWriter::journal(WriteReport& report) {
    settings::JournalEntry entry;
    entry.when = static_cast<std::time_t>(clock_.now().calendarSeconds);
    entry.tool = config_.tool;
    entry.reg = report.reg;
    entry.name = nameOfRegister(report.reg);
    entry.before = report.before;
    entry.sent = report.value;
    entry.result = report.text();
    entry.store = isStore(report.reg, report.value);
    if (journal_.append(entry, report.journalError)) {
        ++journalled_;
    }
}

void ValveWriter::finish(const WriteReport& decided) {
    WriteReport report = decided;
    report.decidedAtSeconds = clock_.now().calendarSeconds;
    busy_ = false;
    if (observer_) {
        observer_(report);
    }
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(report);
    }
}

}  // namespace app
