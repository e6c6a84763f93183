// The valve history at a plant's scale, on SQLite:
// - BM_SyncJournalLines: a first sync of 100,000 journal lines (100 valves,
//   500 write attempts each, sending and outcome lines) into a new
//   database; the target is 5 s at most.
// - BM_ShowOneValveAmong5000: show's queries (the valve's line and its
//   timeline) for one valve in a history of 5,000 valves, 2 million writes
//   and 50,000 snapshots; the target is 50 ms at most.
// FLOWDECK_HISTORY_BENCH_SMALL=1 makes both small, for the smoke test that
// keeps the benchmark building and running under the sanitizers.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "history/queries.h"
#include "history/schema.h"
#include "history/sync.h"
#include "platform/folders.h"
#include "platform/regular_file.h"

namespace {

// Only the first character is tested, so any value beginning with '1' selects the small run; unset
// or any other value gives the full size.
bool small() {
    const char* value = std::getenv("FLOWDECK_HISTORY_BENCH_SMALL");
    return value != nullptr && *value == '1';
}

// mkdtemp fills in the XXXXXX in place, so the array then names the folder it created; without a
// folder nothing can run, hence the abort.
std::string temporaryFolder() {
    char pattern[] = "/tmp/flowdeck-history-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    return pattern;
}

// SQLite may leave write-ahead log, shared-memory and rollback journal files beside the database;
// removing all four means the next open starts empty. Failures for files that do not exist are
// ignored.
void removeDatabase(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::remove((path + suffix).c_str());
    }
}

// A journal as the program writes it: a sending line and an outcome line
// per attempt.
void writeJournal(const std::string& folder, int serial, int attempts) {
    std::string out = "time,tool,register,name,value before,value sent,result,command,entry,line\n";
    for (int n = 1; n <= attempts; ++n) {
        // The clock is derived from n: second n*7%60, minute n/60%60, hour 8+n/3600; for n = 500
        // that is 08:08:20.
        const int second = n * 7 % 60;
        const int minute = n / 60 % 60;
        char time[64];
        std::snprintf(time, sizeof time, "2026-12-12T%02d:%02d:%02d+01:00", 8 + n / 3600, minute,
                      second);
        const std::string common = std::string(time) + ",Calibration Data,117,max_flow," +
                                   std::to_string(2000 + n) + "," + std::to_string(2001 + n) + ",";
        // Both lines of attempt n share the same fields and entry number n, differing only in
        // "sending" versus "confirmed", so a sync should count one write per attempt.
        out += common + "sending,," + std::to_string(n) + ",sending\n";
        out += common + "confirmed,," + std::to_string(n) + ",confirmed\n";
    }
    // One file per valve, SN<serial>.csv; a failed write prints the error text and aborts, since
    // the run would measure an incomplete journal.
    const std::string path = folder + "/SN" + std::to_string(serial) + ".csv";
    platform::FileError error;
    if (!platform::replaceFile(path, out, error)) {
        std::fprintf(stderr, "%s\n", error.text(path).c_str());
        std::abort();
    }
}

void BM_SyncJournalLines(benchmark::State& state) {
    // Small: 5 × 100 = 500 writes (1,000 lines); full: 100 × 500 = 50,000 writes (100,000 lines).
    const int valves = small() ? 5 : 100;
    const int attempts = small() ? 100 : 500;
    const std::string root = temporaryFolder();
    const std::string data = root + "/NVLLiquidValve/";
    platform::makeFolders(data + "journal");
    for (int serial = 1; serial <= valves; ++serial) {
        writeJournal(data + "journal", serial, attempts);
    }
    const std::string database = root + "/history.sqlite";
    // The deletion is untimed, so each measured iteration is the creation of a new database and
    // its whole first sync.
    for (auto _ : state) {
        state.PauseTiming();
        removeDatabase(database);
        state.ResumeTiming();
        auto db = history::openHistory({history::Dialect::Sqlite, database},
                                       history::OpenMode::CreateIfMissing);
        const history::SyncReport report = history::sync(*db, {data, "bench"});
        // A sync that indexed fewer or more writes than attempts is reported as an error rather
        // than a timing.
        if (report.writes != static_cast<std::int64_t>(valves) * attempts) {
            state.SkipWithError("not every write was indexed");
            break;
        }
    }
    state.counters["journal lines"] = static_cast<double>(valves) * attempts * 2;
    removeDatabase(database);
    // Removes the root folder with all journals; the shell's result is not checked.
    [[maybe_unused]] const int removed = std::system(("rm -rf '" + root + "'").c_str());
}
// Three fixed iterations, each a full first sync, timed on the wall clock.
BENCHMARK(BM_SyncJournalLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The text with each {NAME} replaced by its value.
std::string filled(std::string text,
                   const std::vector<std::pair<std::string, std::string>>& values) {
    // The search resumes after the inserted value, so a value holding its own key is not replaced
    // again; names go in the order given.
    for (const auto& [name, value] : values) {
        const std::string key = "{" + name + "}";
        for (std::size_t at = text.find(key); at != std::string::npos;
             at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// A plant's history made in the database itself, all at once.
void fillPlant(history::Database& db, int valves, int writesPerValve, int snapshotsPerValve) {
    // Builds " 1001 … 1119", 119 numbers; with the image's own index placed in front, each row of
    // words has the 120 that word_count states.
    std::string words;
    for (int k = 1; k < 120; ++k) {
        words += ' ';
        words += std::to_string(1000 + k);
    }
    // The whole fill runs inside one transaction, committed at the end.
    db.begin();
    // Row i of writes goes to valve i % V + 1 with entry i / V + 1, so each valve gets entries 1
    // to writesPerValve; at full size row 7,501 is valve 2,502, entry 2. Snapshots spread the same
    // way, each with its own image.
    db.script(filled(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {V}) "
        "INSERT INTO sources (id, kind, path, fingerprint, bench, serial, read_to, file_state) "
        "SELECT i, 'journal', 'journal/SN' || i || '.csv', 'f', 'bench' || (i % 50), i, 0, '' "
        "FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {V}) "
        "INSERT INTO valves (serial, software_version, version_seen, first_seen, last_seen) "
        "SELECT i, 28, 1500000000, 1500000000, 1800000000 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {W} - 1) "
        "INSERT INTO writes (source_id, line_offset, entry, serial, sent, tool, reg, name, "
        "value_before, value_sent, store_command, outcome, outcome_text, decided) "
        "SELECT i % {V} + 1, i, i / {V} + 1, i % {V} + 1, 1500000000 + i * 150, "
        "'Calibration Data', 100 + i % 76, 'max_flow', i % 1000, (i + 1) % 1000, 0, "
        "'confirmed', 'confirmed', 1500000001 + i * 150 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {S} - 1) "
        "INSERT INTO images (id, serial, digest, word_count, words) "
        "SELECT i + 1, i % {V} + 1, printf('%016x', i), 120, i || '{WORDS}' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {S} - 1) "
        "INSERT INTO snapshots (source_id, line_offset, serial, taken, image_id, "
        "software_version, origin) SELECT i % {V} + 1, 1000000 + i, i % {V} + 1, "
        "1500000000 + i * 6000, i + 1, 28, 'settings' FROM n;",
        {{"V", std::to_string(valves)},
         {"W", std::to_string(static_cast<long long>(valves) * writesPerValve)},
         {"S", std::to_string(valves * snapshotsPerValve)},
         {"WORDS", words}}));
    db.commit();
}

void BM_ShowOneValveAmong5000(benchmark::State& state) {
    // Small: 50 valves, 20,000 writes and 500 snapshots.
    const int valves = small() ? 50 : 5000;
    const std::string root = temporaryFolder();
    const std::string database = root + "/history.sqlite";
    auto db = history::openHistory({history::Dialect::Sqlite, database},
                                   history::OpenMode::CreateIfMissing);
    fillPlant(*db, valves, 400, 10);  // 2,000,000 writes and 50,000 snapshots at full size
    // Serials run from 1 to valves, so the middle one always has rows, 2,500 at full size.
    const int serial = valves / 2;
    std::size_t lines = 0;
    for (auto _ : state) {
        // Both of show's queries run each iteration; only the timeline's length is kept for the
        // counter.
        const auto valve = history::findValve(*db, serial);
        const auto timeline = history::timelineOf(*db, serial);
        lines = timeline.size();
        benchmark::DoNotOptimize(valve);
    }
    state.counters["timeline lines"] = static_cast<double>(lines);
    // The database is closed before its files are removed.
    db.reset();
    removeDatabase(database);
    [[maybe_unused]] const int removed = std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(BM_ShowOneValveAmong5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
