/*
 * Sends the store command through the writer and settles its outcome once through `done`. A
 * confirmed echo ends it as stored, and a decisive non-confirmation ends it as not stored. An
 * undecided answer leads to a settings read: the store is sent again only if the valve holds every
 * expected word, for at most kAttempts sends. A shared flag lets writer and reader callbacks that
 * arrive after destruction do nothing.
 */
#include "app/link/store_command.h"

#include "settings/download_plan.h"
#include "settings/register_map.h"
#include "settings/sentence.h"

namespace app {

namespace {

constexpr const char* kWhatToDo =
    " Read the settings again (Connect), check them, and store them with Save before the "
    "valve is powered off: until a store is confirmed, the valve may come back from a power "
    "cycle with its old settings or with the new ones.";

}  // namespace

StoreCommand::StoreCommand(ValveWriter& writer, ValveReader& reader)
    : writer_(writer), reader_(reader) {}

// Callbacks hold only a weak pointer to this flag, and it expires with this object, so their
// answers are dropped after destruction.
StoreCommand::~StoreCommand() {
    *alive_ = false;
}

void StoreCommand::run(std::map<int, std::int32_t> expected, int settingsWordCount,
                       std::function<void(const StoreOutcome&)> done) {
    expected_ = std::move(expected);
    settingsWordCount_ = settingsWordCount;
    // Each run restarts the attempt count and replaces any earlier `done` callback.
    attempts_ = 0;
    done_ = std::move(done);
    send();
}

void StoreCommand::send() {
    ++attempts_;
    std::weak_ptr<bool> alive = alive_;
    const bool accepted = writer_.write(settings::kSaveDataRegister, settings::kStoreCommand,
                                        std::nullopt, [this, alive](const WriteReport& report) {
                                            if (!alive.expired()) {
                                                check(report);
                                            }
                                        });
    if (!accepted) {
        finish(StoreOutcome::Result::NotStored,
               "The store command was not sent: another write was still under way.");
    }
}

void StoreCommand::check(const WriteReport& report) {
    if (report.confirmed()) {
        // The attempt count is reported only when the first store went unconfirmed.
        finish(StoreOutcome::Result::Stored, attempts_ == 1
                                                 ? std::string()
                                                 : "The store command was confirmed at attempt " +
                                                       std::to_string(attempts_) + ".");
        return;
    }
    // A decisive answer that is not a confirmation is not retried.
    if (!report.undecided()) {
        finish(StoreOutcome::Result::NotStored,
               settings::endSentence("The store command was " + report.text()) +
                   " The settings were not saved.");
        return;
    }
    // The valve may have stored without its echo reaching us. What it holds
    // now tells whether sending the store again stores the intended words.
    std::weak_ptr<bool> alive = alive_;
    const std::string why = report.text();
    reader_.readSettings(settingsWordCount_, [this, alive, why](const ValveSnapshot& valve) {
        if (alive.expired()) {
            return;
        }
        if (!valve.ok) {
            finish(StoreOutcome::Result::Unknown,
                   "The store command got no confirmation (" + why +
                       "), and the valve's settings could not be read back (" + valve.error +
                       "): whether it stored them is unknown." + kWhatToDo);
            return;
        }
        std::string differing;
        for (const auto& [word, value] : expected_) {
            // Every expected word that does not match what the valve holds is named, separated by
            // commas.
            if (!settings::sameSetting(valve.image[static_cast<std::size_t>(word)], value)) {
                differing += (differing.empty() ? "" : ", ") + settings::wordTitle(word);
            }
        }
        if (!differing.empty()) {
            finish(StoreOutcome::Result::Unknown,
                   "The store command got no confirmation (" + why +
                       "), and the valve does not hold what was written for " + differing +
                       ": what it has stored is unknown." + kWhatToDo);
            return;
        }
        // With kAttempts at 3, a third unanswered store whose words all match ends as Unknown
        // instead of being sent a fourth time.
        if (attempts_ >= kAttempts) {
            finish(StoreOutcome::Result::Unknown,
                   "The store command got no confirmation in " + std::to_string(attempts_) +
                       " attempts (" + why +
                       "); the valve holds the settings written, but whether it stored them "
                       "is unknown." +
                       kWhatToDo);
            return;
        }
        send();  // the valve holds what was written: storing it again is harmless
    });
}

void StoreCommand::finish(StoreOutcome::Result result, std::string text) {
    StoreOutcome outcome{result, attempts_, std::move(text)};
    // `done` is moved out and cleared before it is called, so running() is false inside it, and a
    // run started from within `done` keeps its new callback.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) {
        done(outcome);
    }
}

}  // namespace app
