/*
 * Fills a bench data folder through the program's own writers: one event log under "events" shared
 * by every serial, and one write journal per serial, opened the first time that serial is used.
 * Each method builds a record, hands it to the matching writer and turns any failure into
 * std::runtime_error carrying the writer's error text, so a test stops at the first record that
 * could not be written. Backups and log hours take their file names from the local time of their
 * timestamp. imageFrom gives settings images whose words can be predicted.
 */
#include "tests/history/bench_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>

#include "datalog/live_sample.h"
#include "datalog/log_file_name.h"
#include "platform/folders.h"
#include "settings/register_map.h"
#include "settings/settings_file.h"
#include "settings/settings_file_check.h"

namespace historytest {

// folder_ must be initialised before events_ because the event log's path is built from it, and
// the member declaration order keeps that true.
BenchFolder::BenchFolder(std::string dataFolder)
    : folder_(std::move(dataFolder)), events_(folder_ + "events") {
    platform::makeFolders(folder_);
}

// Looks through the journals already open for this serial. The first call for a serial opens a new
// one, and if opening fails it throws without storing anything. Each journal is held by
// unique_ptr, so a reference returned earlier stays valid when the vector grows.
settings::WriteJournal& BenchFolder::journal(int serial) {
    for (auto& [s, journal] : journals_) {
        if (s == serial) {
            return *journal;
        }
    }
    auto journal = std::make_unique<settings::WriteJournal>(folder_ + "journal");
    std::string error;
    if (!journal->open(serial, error)) {
        throw std::runtime_error(error);
    }
    journals_.emplace_back(serial, std::move(journal));
    return *journals_.back().second;
}

// The entry's name stays empty for a register that maps to no settings word, and store is set only
// for the save-data register. A decided outcome is written one second later, so a write at kNoon +
// 300 is decided at kNoon + 301. An Unknown outcome leaves the entry open for decide().
std::int64_t BenchFolder::write(int serial, std::time_t when, int reg, std::int32_t before,
                                std::int32_t sent, settings::WriteOutcome outcome,
                                const std::string& tool) {
    settings::JournalEntry entry;
    entry.when = when;
    entry.tool = tool;
    entry.reg = reg;
    const auto word = settings::wordOfRegister(reg);
    entry.name = word ? settings::parameterName(*word) : "";
    entry.before = before;
    entry.sent = sent;
    entry.store = reg == settings::kSaveDataRegister;
    std::string error;
    const auto number = journal(serial).sending(entry, error);
    if (!number) {
        throw std::runtime_error(error);
    }
    if (outcome != settings::WriteOutcome::Unknown) {
        decide(serial, *number, outcome, when + 1);
    }
    return *number;
}

// Records both the outcome and its word form from outcomeWord() against the entry number that
// sending() returned.
void BenchFolder::decide(int serial, std::int64_t entry, settings::WriteOutcome outcome,
                         std::time_t when) {
    std::string error;
    if (!journal(serial).decided(entry, outcome, settings::outcomeWord(outcome), when, error)) {
        throw std::runtime_error(error);
    }
}

// Writes the start of the session and then its end under the same key. The || skips the end record
// if the start record failed, and either failure throws.
void BenchFolder::session(int serial, std::time_t start, std::time_t end, const std::string& key) {
    std::string error;
    if (!events_.sessionStarted(serial, start, {key, "bench7", "anna", "Flowdeck"}, error) ||
        !events_.sessionEnded(serial, end, key, error)) {
        throw std::runtime_error(error);
    }
}

// Records a settings read with the given word count and software version. The defaults of 120
// words and version 28 match the largest simulated controller.
void BenchFolder::snapshot(int serial, std::time_t when, const settings::SettingsImage& image,
                           int wordCount, int version) {
    history::SettingsRecord record;
    record.softwareVersion = version;
    record.wordCount = wordCount;
    record.image = image;
    std::string error;
    if (!events_.settingsRead(serial, when, record, error)) {
        throw std::runtime_error(error);
    }
}

// The action, status and message texts are fixed, so only the time, file and backup name differ
// between calls.
void BenchFolder::download(int serial, std::time_t when, const std::string& file,
                           const std::string& backup) {
    std::string error;
    if (!events_.downloaded(serial, when,
                            {"Download Setting", file, backup, "completed", "Settings downloaded."},
                            error)) {
        throw std::runtime_error(error);
    }
}

// Output and destination are fixed. The customer is the first field, and the second field contains
// a comma and quotes.
void BenchFolder::traveler(int serial, std::time_t when, const std::string& customer) {
    history::TravelerRecord record;
    record.output = "PDF";
    record.destination = "/home/anna/traveler.pdf";
    record.fields = {customer, "T53, \"L\"", "B-17 rev C", "", "", "", "CC-3"};
    std::string error;
    if (!events_.travelerMade(serial, when, record, error)) {
        throw std::runtime_error(error);
    }
}

// localtime_r gives a year counted from 1900 and a month counted from 0, hence the +1900 and +1.
// The backups folder is created before writing, and the bare file name is returned, not its path.
std::string BenchFolder::backup(int serial, std::time_t when, const settings::SettingsImage& image,
                                int wordCount) {
    std::tm local{};
    localtime_r(&when, &local);
    const std::string name =
        settings::backupFileName(serial, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                 local.tm_hour, local.tm_min, local.tm_sec);
    platform::makeFolders(folder_ + "backups");
    if (!settings::writeSettingsFile(folder_ + "backups/" + name, image, wordCount)) {
        throw std::runtime_error("backup not written");
    }
    return name;
}

// The file is named by the local hour of the first sample. O_APPEND lets a second call for the
// same hour add to the file. Sample i is stamped first + i and holds i in register 0, so 3 records
// from t are stamped t, t + 1 and t + 2. A short write closes the descriptor before throwing.
std::string BenchFolder::logHour(int serial, std::time_t first, int records, int version) {
    std::tm local{};
    localtime_r(&first, &local);
    const std::string name = datalog::logFileName(serial, local.tm_year + 1900, local.tm_mon + 1,
                                                  local.tm_mday, local.tm_hour);
    const std::string path = folder_ + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("log not written");
    }
    for (int i = 0; i < records; ++i) {
        datalog::LiveSample sample;
        sample.time = static_cast<std::int32_t>(first + i);
        sample.registers[settings::live::kSoftwareVersion] = static_cast<std::int16_t>(version);
        sample.registers[0] = static_cast<std::int16_t>(i);
        const datalog::SampleBytes bytes = datalog::encodeSample(sample);
        if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            ::close(fd);
            throw std::runtime_error("log not written");
        }
    }
    ::close(fd);
    return name;
}

// Word k is set to base + k for every settings word, so base 1000 gives 1005 at word 5. The
// save-data command word is then set to 0.
settings::SettingsImage imageFrom(std::int32_t base) {
    settings::SettingsImage image{};
    for (int k = 0; k < settings::kMaxSettingsWords; ++k) {
        image[static_cast<std::size_t>(k)] = base + k;
    }
    image[settings::word::kSaveDataCommand] = 0;
    return image;
}

}  // namespace historytest
