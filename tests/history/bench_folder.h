#pragma once

// A bench's data folder as Flowdeck leaves it, made by the program's own
// writers: the write journal, the event records, backups and log hours.

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "history/event_log.h"
#include "settings/settings_image.h"
#include "settings/write_journal.h"

namespace historytest {

// 2026-12-12 12:00:00 UTC and the times after it.
inline constexpr std::time_t kNoon = 1797076800;

class BenchFolder {
  public:
    // `dataFolder` ends with '/'.
    explicit BenchFolder(std::string dataFolder);

    const std::string& path() const { return folder_; }

    // One write attempt through the journal, decided at once unless
    // `outcome` is Unknown (the outcome line then comes with decide()).
    std::int64_t write(int serial, std::time_t when, int reg, std::int32_t before,
                       std::int32_t sent,
                       settings::WriteOutcome outcome = settings::WriteOutcome::Confirmed,
                       const std::string& tool = "Calibration Data");
    void decide(int serial, std::int64_t entry, settings::WriteOutcome outcome, std::time_t when);

    void session(int serial, std::time_t start, std::time_t end, const std::string& key);
    void snapshot(int serial, std::time_t when, const settings::SettingsImage& image,
                  int wordCount = 120, int version = 28);
    void download(int serial, std::time_t when, const std::string& file, const std::string& backup);
    void traveler(int serial, std::time_t when, const std::string& customer);
    // A backup file as a download saves it; returns its file name.
    std::string backup(int serial, std::time_t when, const settings::SettingsImage& image,
                       int wordCount = 120);
    // A log hour of `records` samples 200 ms apart (one per second here),
    // software version register `version`; appended to when it exists.
    std::string logHour(int serial, std::time_t first, int records, int version = 28);

  private:
    settings::WriteJournal& journal(int serial);

    std::string folder_;
    history::EventLog events_;
    std::vector<std::pair<int, std::unique_ptr<settings::WriteJournal>>> journals_;
};

// An image whose word k is `base` + k.
settings::SettingsImage imageFrom(std::int32_t base);

}  // namespace historytest
