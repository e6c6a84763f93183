/*
 * Builds chart marks for writes to the valve, either from one live write report or from the
 * valve's journal for the hour a log file covers. Both paths keep only writes that were confirmed
 * or echoed late, and both go through markOf. markOf gives a store mark for the save-data register
 * and a word-change mark for any other register. journalMarksFor takes the valve and hour from the
 * file name, then finds the journal by serial.
 */
#include "app/change_marks.h"

#include <cstdio>
#include <ctime>

#include "settings/journal_reader.h"
#include "settings/register_map.h"

namespace app {

namespace {

datalog::ChangeMark markOf(int reg, std::optional<std::int32_t> before, std::int32_t value,
                           std::time_t when) {
    // The save-data register holds no word value, so only its time is marked.
    if (reg == settings::kSaveDataRegister) {
        return datalog::storeChangeMark(when);
    }
    // A register's word index is its offset from the first settings register.
    const int word = reg - settings::kSettingsFirstRegister;
    // Before unknown: the mark shows the value sent on both sides.
    return datalog::writeChangeMark(word, before.value_or(value), value, when);
}

// The valve and the local hour a log file's name says:
// SN<serial>_<year>_<month>_<day>_<hour>.log.
struct FileHour {
    int serial = 0;
    std::time_t start = 0;
};

std::optional<FileHour> fileHourOf(const std::string& path) {
    // Only the part after the last slash is parsed; with no slash, npos + 1 wraps to 0 and the
    // whole path is used.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    int serial = 0;
    std::tm local{};
    char tail[8] = {};
    // All six fields must convert, and the tail (at most seven characters, ending at whitespace)
    // must be exactly ".log"; any other extension or trailing text is rejected.
    if (std::sscanf(name.c_str(), "SN%d_%d_%d_%d_%d%7s", &serial, &local.tm_year, &local.tm_mon,
                    &local.tm_mday, &local.tm_hour, tail) != 6 ||
        std::string(tail) != ".log") {
        return std::nullopt;
    }
    local.tm_year -= 1900;
    local.tm_mon -= 1;
    // -1 lets mktime decide whether daylight saving applies at that local hour.
    local.tm_isdst = -1;
    const std::time_t start = std::mktime(&local);
    if (start == static_cast<std::time_t>(-1)) {
        return std::nullopt;
    }
    return FileHour{serial, start};
}

}  // namespace

std::optional<datalog::ChangeMark> changeMarkOf(const WriteReport& report) {
    if (!report.confirmed() && !report.lateEcho) {
        return std::nullopt;
    }
    return markOf(report.reg, report.before, report.value,
                  static_cast<std::time_t>(report.decidedAtSeconds));
}

std::vector<datalog::ChangeMark> journalMarksFor(const std::string& logPath,
                                                 const std::string& journalFolder) {
    std::vector<datalog::ChangeMark> marks;
    const auto hour = fileHourOf(logPath);
    if (!hour) {
        return marks;
    }
    const auto journal = settings::findJournal(journalFolder, hour->serial);
    if (!journal) {
        return marks;
    }
    for (const settings::JournalRecord& write : settings::readJournal(*journal).records) {
        if (write.outcome != settings::WriteOutcome::Confirmed &&
            write.outcome != settings::WriteOutcome::Late) {
            continue;
        }
        // Uses the time the outcome was decided, or the send time when none was recorded.
        const std::time_t when = write.decided.value_or(write.sent);
        // The hour is half-open: a write exactly 3600 s after the start belongs to the next file.
        if (when < hour->start || when >= hour->start + 3600) {
            continue;
        }
        marks.push_back(markOf(write.reg, write.before, write.value, when));
    }
    return marks;
}

}  // namespace app
