/*
 * Reads a controller's live register block and settings block through the shared line queue, each
 * step a queued transaction whose callback starts the next. readAll and readSettings reset the
 * snapshot and store the single completion callback. readLive takes the software version from the
 * live block and derives the settings word count from it, then hands on to readBlock, which copies
 * that many words into the image. Any failure goes through fail, and every path ends in finish,
 * which passes the snapshot to the stored callback. Callbacks hold a weak pointer to alive_, so
 * answers that arrive after destruction are dropped.
 */
#include "app/link/valve_reader.h"

#include "modbus/request_frames.h"
#include "settings/register_map.h"
#include "settings/sentence.h"

namespace app {

namespace {

// Sends of the live read in all: a silent reply is retried while attemptsLeft exceeds 1, so 3
// means at most three requests.
constexpr int kWakeUpAttempts = 3;
// Sends of the settings read in all, counted like the live read but spent only on damaged replies.
constexpr int kBlockAttempts = 3;

// A confirmed reply that is short or long fails this check, and fail then reports how many words
// it held.
bool confirmedWith(const modbus::TransactionOutcome& outcome, std::size_t words) {
    return outcome.result == modbus::TransactionResult::Confirmed && outcome.words.size() == words;
}

}  // namespace

ValveReader::ValveReader(LineQueue& queue, int address, int timeoutMs)
    : queue_(queue), address_(address), timeoutMs_(timeoutMs) {}

// Each submit passed `this` as its tag, and forget is given the same pointer; alive_ is destroyed
// after this body, so queued callbacks see their weak pointer expired.
ValveReader::~ValveReader() {
    *alive_ = false;
    queue_.forget(this);
}

void ValveReader::readAll(Done done) {
    // A fresh read never carries ok, error or words over from the previous one.
    snapshot_ = {};
    done_ = std::move(done);
    readLive(kWakeUpAttempts);
}

void ValveReader::readSettings(int settingsWordCount, Done done) {
    snapshot_ = {};
    // readBlock takes its count from the snapshot, so it is set here first; the live block is not
    // read and `live` stays empty.
    snapshot_.settingsWordCount = settingsWordCount;
    done_ = std::move(done);
    readBlock(kBlockAttempts);
}

void ValveReader::readLive(int attemptsLeft) {
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::read(address_, settings::live::kFirstRegister,
                                   settings::live::kRegisterCount, timeoutMs_),
         true},
        [this, alive, attemptsLeft](const modbus::TransactionOutcome& outcome) {
            if (alive.expired()) {
                return;
            }
            // Only silence is retried; a refused or unconfirmed reply goes straight to fail.
            if (outcome.result == modbus::TransactionResult::NoReply && attemptsLeft > 1) {
                readLive(attemptsLeft - 1);
                return;
            }
            if (!confirmedWith(outcome, settings::live::kRegisterCount)) {
                fail(outcome, "live registers");
                return;
            }
            snapshot_.live = outcome.words;
            snapshot_.softwareVersion = outcome.words[settings::live::kSoftwareVersion];
            // The settings read that follows asks for exactly this many registers.
            snapshot_.settingsWordCount = settings::settingsWordCountFor(snapshot_.softwareVersion);
            readBlock(kBlockAttempts);
        },
        this);
}

void ValveReader::readBlock(int attemptsLeft) {
    // Captured so the reply is checked against the count actually requested.
    const int count = snapshot_.settingsWordCount;
    std::weak_ptr<bool> alive = alive_;
    queue_.submit(
        {modbus::Transaction::read(address_, settings::kSettingsFirstRegister, count, timeoutMs_),
         true},
        [this, alive, count, attemptsLeft](const modbus::TransactionOutcome& outcome) {
            if (alive.expired()) {
                return;
            }
            // A reply that came damaged (noise, a bad checksum) is asked for
            // again; a controller that says nothing is not.
            if (outcome.result == modbus::TransactionResult::NoReply &&
                outcome.rejections.total() > 0 && attemptsLeft > 1) {
                readBlock(attemptsLeft - 1);
                return;
            }
            if (!confirmedWith(outcome, static_cast<std::size_t>(count))) {
                fail(outcome, "settings registers");
                return;
            }
            for (int k = 0; k < count; ++k) {
                snapshot_.image[static_cast<std::size_t>(k)] =
                    outcome.words[static_cast<std::size_t>(k)];
            }
            snapshot_.ok = true;
            finish();
        },
        this);
}

// silent is set only for NoReply; a Confirmed result can only reach here with the wrong word
// count, so the reason names that count, while other results use the library's description.
void ValveReader::fail(const modbus::TransactionOutcome& outcome, const std::string& what) {
    snapshot_.ok = false;
    snapshot_.silent = outcome.result == modbus::TransactionResult::NoReply;
    const std::string why = outcome.result == modbus::TransactionResult::Confirmed
                                ? "the reply held " + std::to_string(outcome.words.size()) +
                                      " words, not the number asked for"
                                : modbus::describe(outcome);
    snapshot_.error =
        settings::endSentence("The controller's " + what + " could not be read: " + why);
    finish();
}

void ValveReader::finish() {
    // `done` may end this reader's owner: touch nothing afterwards.
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(snapshot_);
    }
}

}  // namespace app
