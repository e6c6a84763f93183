/*
 * Carries a single register write into a valve through a fixed chain: write checks that the value
 * can be framed, withSerialNumber reads the serial number once and opens that serial's journal,
 * send puts the sending line on disk and only then queues the function-6 write, and an undecided
 * answer leads to readBack. decide writes the outcome line for the journal id; finish clears
 * busy_, tells the observer, then calls done. busy_ allows one write at a time, writeInQueue_
 * keeps the journal id while the write waits so the destructor can record it as not sent, and
 * alive_ lets queued callbacks drop out after destruction.
 */
#include "app/link/valve_writer.h"

#include "settings/register_map.h"

namespace app {

namespace {

// The save-data register is named by its command word; any other register by its settings word, or
// as "register 500" for a register 500 with no word.
std::string nameOfRegister(int reg) {
    if (reg == settings::kSaveDataRegister) {
        return settings::parameterName(settings::word::kSaveDataCommand);
    }
    const auto word = settings::wordOfRegister(reg);
    return word ? settings::parameterName(*word) : "register " + std::to_string(reg);
}

// Reads of the register after a write without a decisive answer.
constexpr int kReadBackAttempts = 2;

// Maps one-to-one; NotSent, and any value outside the enum, falls through to NotSent after the
// switch.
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

// Builds the outcome for a write that never reached the wire, with no words and a detail beginning
// "not sent: ".
modbus::TransactionOutcome notSent(const std::string& why) {
    modbus::TransactionOutcome outcome;
    outcome.result = modbus::TransactionResult::NotSent;
    outcome.detail = "not sent: " + why;
    return outcome;
}

// A store command is flagged in its journal entry, is never read back after an undecided answer,
// and gets no "holds" clause in its text.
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

// With no reply to a write of 4000 and a read-back of 3990, the text is the outcome's description
// followed by "; the valve now holds 3990".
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
    // A write still waiting its turn never goes out: say so in the journal.
    // One already on the wire keeps its sending line alone: its outcome is
    // not known.
    if (queue_.forget(this) > 0 && writeInQueue_) {
        std::string error;
        journal_.decided(*writeInQueue_, settings::WriteOutcome::NotSent,
                         "not sent: the tool was closed before it went out",
                         static_cast<std::time_t>(clock_.now().calendarSeconds), error);
    }
}

bool ValveWriter::write(int reg, std::int32_t value, std::optional<std::int32_t> before,
                        Done done) {
    // A second call while busy returns false without touching done_, so the first write's callback
    // stays in place.
    if (busy_) {
        return false;
    }
    busy_ = true;
    done_ = std::move(done);
    // A value that cannot be sent exactly puts nothing on the wire, not even
    // the serial number read.
    const auto probe = modbus::Transaction::write(config_.address, reg, value, config_.timeoutMs);
    // An outcome here means the transaction could not be built; finish clears busy_ and calls done
    // before write returns.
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
    // Used both at once and from the serial read's callback, so it captures `next` by value.
    const auto openJournal = [this, next] {
        std::string error;
        if (!journal_.open(*serial_, error)) {
            next(error + " Nothing was sent: a valve must not change without a record.");
            return;
        }
        next({});
    };
    // With a known serial the journal opens synchronously, and `next` runs before write returns.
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
            // serial_ stays unset on any failure, so the next write reads the serial number again.
            if (outcome.result != modbus::TransactionResult::Confirmed ||
                outcome.words.size() != 1) {
                next("the valve's serial number could not be read for the write journal (" +
                     modbus::describe(outcome) + ")");
                return;
            }
            // Stored before the journal opens, so later writes skip the read even when opening
            // fails.
            serial_ = outcome.words[0];
            openJournal();
        },
        this);
}

void ValveWriter::send(int reg, std::int32_t value, std::optional<std::int32_t> before) {
    settings::JournalEntry entry;
    entry.when = static_cast<std::time_t>(clock_.now().calendarSeconds);
    entry.tool = config_.tool;
    entry.reg = reg;
    entry.name = nameOfRegister(reg);
    entry.before = before;
    entry.sent = value;
    entry.store = isStore(reg, value);
    // The journal first: the request goes out only once its line is on the
    // disk, so a valve never changes without a record.
    std::string error;
    // The returned id pairs this sending line with its later outcome line; an empty result means
    // nothing is sent.
    const std::optional<std::int64_t> journalled = journal_.sending(entry, error);
    if (!journalled) {
        finish(reportOf(reg, value, before,
                        notSent(error + " Nothing was sent: a valve must not change without a "
                                        "record.")));
        return;
    }
    // Counts only attempts whose sending line was journalled, not those refused earlier.
    ++journalled_;
    const std::int64_t id = *journalled;
    // Set before submit, so a destructor running while the write waits can journal it as NotSent.
    writeInQueue_ = id;
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::write(config_.address, reg, value, config_.timeoutMs)},
        [this, alive, reg, value, before, id](const modbus::TransactionOutcome& outcome) {
            if (alive.expired()) {
                return;
            }
            // Cleared as soon as an answer arrives, because from here the outcome line is written
            // by decide rather than the destructor.
            writeInQueue_.reset();
            WriteReport report = reportOf(reg, value, before, outcome);
            // readBack decides and finishes on its own, so this path returns without either.
            if (report.undecided() && !isStore(reg, value)) {
                readBack(report, id, kReadBackAttempts);
                return;
            }
            // Decided before serial_ changes, so a serial-number write's outcome line lands in the
            // same journal as its sending line.
            decide(report, id);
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

// The report is copied into a mutable lambda, so each attempt builds on lateEcho and held from the
// last.
void ValveWriter::readBack(WriteReport report, std::int64_t id, int attemptsLeft) {
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::read(config_.address, report.reg, 1, modbus::kDefaultReplyTimeoutMs)},
        [this, alive, report, id, attemptsLeft](const modbus::TransactionOutcome& outcome) mutable {
            if (alive.expired()) {
                return;
            }
            // takeLateEcho is asked on every attempt; once true, lateEcho stays true.
            report.lateEcho = report.lateEcho || queue_.takeLateEcho(report.reg, report.value);
            if (outcome.result == modbus::TransactionResult::Confirmed &&
                outcome.words.size() == 1) {
                // held is set only by a confirmed single word; otherwise it stays empty and text
                // says the value could not be read.
                report.held = outcome.words[0];
            } else if (outcome.result == modbus::TransactionResult::NoReply && attemptsLeft > 1) {
                // A controller still busy carrying out the write may not
                // have heard the read.
                readBack(report, id, attemptsLeft - 1);
                return;
            }
            decide(report, id);
            finish(report);
        },
        this);
}

void ValveWriter::decide(WriteReport& report, std::int64_t id) {
    // A late echo overrides the transaction result, so a NoReply that echoed late is journalled as
    // Late.
    const settings::WriteOutcome outcome =
        report.lateEcho ? settings::WriteOutcome::Late : journalOutcome(report.outcome.result);
    // The report's text, held value included, becomes the outcome line; a journal failure lands in
    // journalError and does not stop finish.
    journal_.decided(id, outcome, report.text(),
                     static_cast<std::time_t>(clock_.now().calendarSeconds), report.journalError);
}

void ValveWriter::finish(const WriteReport& decided) {
    WriteReport report = decided;
    report.decidedAtSeconds = clock_.now().calendarSeconds;
    // Cleared before the observer and done run, so either may start a new write.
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
