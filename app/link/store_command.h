#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/link/valve_reader.h"
#include "app/link/valve_writer.h"

namespace app {

// How a store ended.
struct StoreOutcome {
    enum class Result {
        Stored,     // a store command was confirmed by its echo
        NotStored,  // the controller refused it, or it could not be sent
        Unknown,    // no confirmed store, and whether the valve stored is not known
    };
    Result result = Result::NotStored;
    int attempts = 0;  // store commands sent
    std::string text;  // what happened, for a status line

    bool stored() const { return result == Result::Stored; }
};

// The store command with what to do when its echo does not come. A store the
// valve carried out without an echo cannot be told from one it never heard,
// so the settings it was to keep are read back: when they are the ones
// written, the store is sent again (storing the same settings twice is
// harmless) until one is confirmed; otherwise the outcome is said to be
// unknown, with what to do about it.
class StoreCommand {
  public:
    static constexpr int kAttempts = 3;

    StoreCommand(ValveWriter& writer, ValveReader& reader);
    ~StoreCommand();
    StoreCommand(const StoreCommand&) = delete;
    StoreCommand& operator=(const StoreCommand&) = delete;

    // Stores the valve's settings. `expected`: the words (and values) the
    // store is meant to keep, checked after an unanswered store;
    // `settingsWordCount` the valve's block size. `done` is called once.
    void run(std::map<int, std::int32_t> expected, int settingsWordCount,
             std::function<void(const StoreOutcome&)> done);
    bool running() const { return done_ != nullptr; }

  private:
    void send();
    void check(const WriteReport& report);
    void finish(StoreOutcome::Result result, std::string text);

    ValveWriter& writer_;
    ValveReader& reader_;
    std::map<int, std::int32_t> expected_;
    int settingsWordCount_ = 0;
    int attempts_ = 0;
    std::function<void(const StoreOutcome&)> done_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
