#pragma once

// Building the history from a bench's data folder. The files stay the
// source of truth; the database is an index of them:
//
// - journal/SN<serial>.csv: every write attempt, its outcome added when
//   the outcome line comes;
// - events/SN<serial>.csv: sessions, settings snapshots, downloads and
//   Travelers (history/event_log.h);
// - backups/SN<serial>_<date>_<time>.dat: the settings before a download,
//   kept as snapshots too;
// - SN<serial>_<y>_<m>_<d>_<h>.log: one log hour each (first and last
//   record, record count).
//
// Each file is a source, known by its path under the data folder and the
// fingerprint of its first line (journal, events), first record (logs) or
// contents (backups), so a file copied to another disk is the same source
// and a file begun anew is another. The database remembers how far each
// source was read, in the same transaction as its rows: a sync reads only
// what was appended since, and a file whose size is what was read is not
// opened past its first line. Rows are unique by source and place, so a
// second sync, or two at once, add nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "history/database.h"

namespace history {

struct SyncOptions {
    std::string dataFolder;  // NVLLiquidValve/ (platform::dataFolder())
    std::string bench;       // recorded with each new source; benchName() when empty
};

struct SyncReport {
    int filesRead = 0;  // files that had something new
    std::int64_t writes = 0;
    std::int64_t outcomes = 0;  // outcome lines for writes indexed before
    std::int64_t sessions = 0;
    std::int64_t snapshots = 0;
    std::int64_t downloads = 0;
    std::int64_t travelers = 0;
    std::int64_t logHours = 0;  // new or grown
    // Files left out, each with the reason; the others are indexed.
    std::vector<std::string> problems;

    bool nothingNew() const;
    // "12 writes, 1 snapshot, 2 log hours from 4 files" or "nothing new".
    std::string summary() const;
};

// Indexes what is new in the data folder. Throws DatabaseError when the
// database fails (what was committed before stays: the next sync goes on
// from there).
SyncReport sync(Database& db, const SyncOptions& options);

// FNV-1a, 64 bits, as 16 hex digits: the fingerprints and image digests.
std::string digestOf(std::string_view bytes);

}  // namespace history
