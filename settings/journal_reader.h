#pragma once

// Reading a valve's write journal (the format is described in
// write_journal.h): the sending and outcome lines are paired into one record
// per write attempt, and lines of the older form (one complete line per
// attempt) are read as complete records. For playback's change markers, the
// write history and anything else that looks back at what was written.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/write_journal.h"

namespace settings {

// One write attempt.
struct JournalRecord {
    // Where its first line starts in the file: unique within the file, so it
    // serves as the attempt's key.
    std::uint64_t offset = 0;
    // Its entry number; 0 for a line of the older form.
    std::int64_t entry = 0;
    bool legacy = false;
    std::time_t sent = 0;  // when the request was sent
    std::string tool;
    int reg = 0;
    std::string name;
    std::optional<std::int32_t> before;  // none: unknown
    std::int32_t value = 0;              // the value sent
    bool store = false;                  // the store command
    WriteOutcome outcome = WriteOutcome::Unknown;
    // The outcome in words; kOutcomeUnknownText when no outcome line came.
    std::string outcomeText = kOutcomeUnknownText;
    std::optional<std::time_t> decided;  // when the outcome line was written
};

// An outcome line whose sending line lies before the part read (an earlier
// incremental read reported that attempt as Unknown), or was not found.
struct JournalOutcomeLine {
    std::uint64_t offset = 0;  // of the outcome line
    std::int64_t entry = 0;
    WriteOutcome outcome = WriteOutcome::Unknown;
    std::string text;
    std::time_t decided = 0;
};

struct JournalReading {
    // The attempts whose first line is in the part read, in file order.
    // One whose outcome line has not come yet (or never will) is Unknown.
    std::vector<JournalRecord> records;
    std::vector<JournalOutcomeLine> earlierOutcomes;
    // Just after the last whole line read: where the next incremental read
    // starts. A last line without its line end is left for then.
    std::uint64_t endOffset = 0;
    // Lines skipped because they are torn or malformed (header lines are not
    // counted).
    int skippedLines = 0;
    // Why the file could not be read; empty when it was.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Reads the journal at `path` from byte `fromOffset` (0, or the endOffset of
// an earlier reading of the same file) to its last whole line. Only a
// regular file is read, never through a symbolic link; a FIFO or device is
// refused without waiting.
JournalReading readJournal(const std::string& path, std::uint64_t fromOffset = 0);

// The same for journal text already read; `firstOffset` is where the text
// starts in its file.
JournalReading readJournalText(std::string_view text, std::uint64_t firstOffset = 0);

// The journal of a valve in a journal folder (platform::journalFolder()):
// its path when a regular file is there, none otherwise.
std::optional<std::string> findJournal(const std::string& folder, int serialNumber);

}  // namespace settings
