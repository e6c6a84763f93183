/*
 * Builds the history index from the data folder: a Syncer loads the sources this bench already
 * indexed, lists the journal, events, backup and log files in a fixed order, and reads each one
 * whose size and modification time changed since. Each file is indexed inside one writer's
 * transaction that adds its rows, moves the source's read_to to the end of the last whole record,
 * records the file's state and updates the valve's first and last sightings and software version.
 * Rows are keyed by source and offset, so re-reading a range adds nothing, and the report counts
 * only rows the database actually changed.
 */
#include "history/sync.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>

#include "datalog/live_sample.h"
#include "history/event_log.h"
#include "platform/regular_file.h"
#include "settings/journal_reader.h"
#include "settings/settings_file_check.h"

namespace history {

namespace {

// Used only by syncLog to judge whether a log's decoded sample times are believable; the span is
// 48 × 3600 = 172800 seconds.
constexpr std::int64_t kEarliestPlausibleTime = 315532800;  // 1980-01-01
constexpr std::int64_t kLongestLogSpan = 48 * 3600;
// The first line of a journal or events file must end within this many
// bytes; the lines the program writes are far shorter.
constexpr std::size_t kLongestFirstLines = 65536;

// kindWord turns each kind into the word stored in the sources table's kind column.
enum class SourceKind { Journal, Events, Backup, Log };

const char* kindWord(SourceKind kind) {
    switch (kind) {
        case SourceKind::Journal:
            return "journal";
        case SourceKind::Events:
            return "events";
        case SourceKind::Backup:
            return "backup";
        case SourceKind::Log:
            return "log";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

// One file found by sourceFiles; serial comes from the SN prefix of its name.
struct SourceFile {
    SourceKind kind;
    std::string relative;  // the path under the data folder
    int serial = 0;
};

// readTo is the byte offset up to which the source's rows are committed; state stays empty for a
// row just inserted or looked up in source().
struct KnownSource {
    std::int64_t id = 0;
    std::string fingerprint;
    std::int64_t readTo = 0;
    std::string state;  // the file's size and modification time when last read
};

// What tells whether a file changed since it was read: its size and
// modification time. A file begun anew at the same size differs in the
// latter, a copy that kept its time does not.
std::string fileState(const struct stat& st) {
    // A file of 2048 bytes modified at 100 s and 5 ns gives "2048:100.5"; unchanged() compares
    // this whole string.
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

// "SN<digits>" at the start of a file name, and what follows it.
std::optional<int> serialOfName(const std::string& name, std::size_t& after) {
    // Digits are taken only while the index is below 12, so at most ten; "SN1234_x" gives 1234
    // with after = 6, while "SN" followed by no digit, or a value above the int range, gives none
    // and leaves after untouched.
    if (name.rfind("SN", 0) != 0) {
        return std::nullopt;
    }
    std::size_t at = 2;
    long long serial = 0;
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && at < 12) {
        serial = serial * 10 + (name[at] - '0');
        ++at;
    }
    if (at == 2 || serial > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    after = at;
    return static_cast<int>(serial);
}

// Compares the last tail.size() characters; a text shorter than the tail never matches.
bool endsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail.data(), tail.size()) == 0;
}

// A folder that cannot be opened gives no names. Entries the directory reports as folders are
// dropped; the names are sorted so that every sync meets the files in the same order.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && entry->d_type != DT_DIR) {
            names.push_back(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The files of the data folder the history is built from, in a fixed order.
std::vector<SourceFile> sourceFiles(const std::string& folder) {
    // Journals first, then events, then backups, then the logs at the top of the folder, each
    // group in name order. Journal and events names must be exactly SN<digits>.csv; backup and log
    // names need an underscore right after the digits. folder must end in '/', which the Syncer
    // constructor ensures.
    std::vector<SourceFile> files;
    std::size_t after = 0;
    for (const auto& [sub, kind] :
         {std::pair{"journal", SourceKind::Journal}, std::pair{"events", SourceKind::Events}}) {
        for (const std::string& name : namesIn(folder + sub)) {
            const auto serial = serialOfName(name, after);
            if (serial && name.substr(after) == ".csv") {
                files.push_back({kind, std::string(sub) + "/" + name, *serial});
            }
        }
    }
    for (const std::string& name : namesIn(folder + "backups")) {
        const auto serial = serialOfName(name, after);
        if (serial && after < name.size() && name[after] == '_' && endsWith(name, ".dat")) {
            files.push_back({SourceKind::Backup, "backups/" + name, *serial});
        }
    }
    for (const std::string& name : namesIn(folder)) {
        const auto serial = serialOfName(name, after);
        if (serial && after < name.size() && name[after] == '_' && endsWith(name, ".log")) {
            files.push_back({SourceKind::Log, name, *serial});
        }
    }
    return files;
}

// Reads bytes [from, to) of an open file.
bool readRange(int fd, std::int64_t from, std::int64_t to, std::string& out) {
    // Returns true at end of file with out shortened to what was read, false only on a read error;
    // EINTR is retried. A range with to below from yields an empty string.
    out.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from)));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n =
            ::pread(fd, out.data() + done, out.size() - done, from + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            out.resize(done);
            return n == 0;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The first line after the header of a journal or events file; none while
// the file has no whole one.
std::optional<std::string> firstRecordLine(int fd, std::int64_t size) {
    // Reads prefixes of 4096, 8192 and so on up to 65536 bytes, skipping empty lines, a lone "\r"
    // and a header beginning "time,". The line found is the file's fingerprint source, so a file
    // begun anew with another first record gets a new sources row.
    std::string head;
    for (std::size_t want = 4096; want <= kLongestFirstLines; want *= 2) {
        const auto to = std::min<std::int64_t>(size, static_cast<std::int64_t>(want));
        if (!readRange(fd, 0, to, head)) {
            return std::nullopt;
        }
        std::size_t at = 0;
        while (true) {
            const std::size_t end = head.find('\n', at);
            if (end == std::string::npos) {
                break;
            }
            const std::string line = head.substr(at, end - at);
            at = end + 1;
            if (!line.empty() && line != "\r" && line.rfind("time,", 0) != 0) {
                return line;
            }
        }
        // The whole file was in the prefix and still holds no record line.
        if (to == size) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A local time from the parts of a name.
std::optional<std::time_t> localTime(int year, int month, int day, int hour, int minute,
                                     int second) {
    // A second of 60 is allowed; a day such as 31 in a short month is left for mktime to normalise
    // into the next month.
    if (year < 1980 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 60) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime decide from the time zone rules whether daylight saving applies.
    local.tm_isdst = -1;
    return std::mktime(&local);
}

// The time in a backup's name: SN<serial>_<yyyy-mm-dd_HHMMSS>[_n].dat.
std::optional<std::time_t> backupTime(const std::string& name) {
    // The stamp after the first underscore must consume exactly 17 characters, the width of
    // yyyy-mm-dd_HHMMSS, and all six fields must parse; an optional _n suffix after it is ignored.
    const std::size_t underscore = name.find('_');
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, used = 0;
    if (underscore == std::string::npos ||
        std::sscanf(name.c_str() + underscore + 1, "%4d-%2d-%2d_%2d%2d%2d%n", &year, &month, &day,
                    &hour, &minute, &second, &used) != 6 ||
        used != 17) {
        return std::nullopt;
    }
    return localTime(year, month, day, hour, minute, second);
}

// The first count words as decimals separated by spaces: count 3 with words 5, 0, 12 gives "5 0
// 12". imageId hashes and stores this text.
std::string wordsText(const settings::SettingsImage& image, int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            text += ' ';
        }
        text += std::to_string(image[static_cast<std::size_t>(k)]);
    }
    return text;
}

// What a source tells of its valve, gathered while its rows go in.
struct ValveSighting {
    std::optional<std::int64_t> firstSeen;
    std::optional<std::int64_t> lastSeen;
    std::optional<std::int64_t> softwareVersion;
    std::optional<std::int64_t> versionSeen;

    // Widens the sighting: seen(50) then seen(20) leaves firstSeen 20 and lastSeen 50.
    void seen(std::int64_t when) {
        firstSeen = firstSeen ? std::min(*firstSeen, when) : when;
        lastSeen = lastSeen ? std::max(*lastSeen, when) : when;
    }
    // The version with the latest time wins and an equal time lets the later call win: version(28,
    // 100) then version(27, 90) keeps 28.
    void version(std::int64_t value, std::int64_t when) {
        if (!versionSeen || when >= *versionSeen) {
            softwareVersion = value;
            versionSeen = when;
        }
    }
};

// An empty optional becomes the NULL Value, so the column is bound as NULL.
Value optional(const std::optional<std::int64_t>& value) {
    return value ? Value(*value) : Value();
}

// One Syncer serves one sync call; report_ and known_ live only for that run.
class Syncer {
  public:
    Syncer(Database& db, const SyncOptions& options) : db_(db), options_(options) {
        // Sources rows are filtered by bench, so an empty name is replaced before loadKnownSources
        // runs.
        if (options_.bench.empty()) {
            options_.bench = benchName();
        }
        // sourceFiles appends subfolder names directly, so the folder must end in '/'; an empty
        // folder is left empty and names are then relative to the working directory.
        if (!options_.dataFolder.empty() && options_.dataFolder.back() != '/') {
            options_.dataFolder += '/';
        }
    }

    // loadKnownSources must come first, since unchanged() decides from known_ which files to skip.
    SyncReport run() {
        loadKnownSources();
        for (const SourceFile& file : sourceFiles(options_.dataFolder)) {
            syncFile(file);
        }
        return report_;
    }

  private:
    // The sources this bench indexed: a plant's database holds every
    // bench's, and only this bench's files can be found unchanged here. (A
    // file indexed from another bench is recognised by its fingerprint.)
    void loadKnownSources() {
        const Result result = db_.run(
            "SELECT path, id, fingerprint, read_to, file_state FROM sources WHERE bench = $1",
            {options_.bench});
        for (const Row& row : result.rows) {
            // Several sources can share a path, one per fingerprint, when a file at that path was
            // begun anew.
            known_[text(row[0])].push_back(
                {integer(row[1]), text(row[2]), integer(row[3]), text(row[4])});
        }
    }

    // Whether the file is as it was when a source at its path was read to
    // its end: then nothing was appended, and it is not read at all.
    bool unchanged(const SourceFile& file, const struct stat& st) const {
        // A path never indexed by this bench is always read. A match needs both readTo equal to
        // the current size and the same size-and-time state, so an appended file or a rewritten
        // one of equal size is read again.
        const auto found = known_.find(file.relative);
        if (found == known_.end()) {
            return false;
        }
        const std::string state = fileState(st);
        return std::any_of(found->second.begin(), found->second.end(), [&](const KnownSource& s) {
            return s.readTo == st.st_size && s.state == state;
        });
    }

    void problem(const std::string& text) { report_.problems.push_back(text); }

    // The file is opened without following links. A file missing by now is passed over silently,
    // other failures become problems, and a failed fstat skips the file without a problem.
    void syncFile(const SourceFile& file) {
        const std::string path = options_.dataFolder + file.relative;
        platform::RegularFileError error = platform::RegularFileError::None;
        const int fd = platform::openRegularFileForReading(path, error, platform::Links::Refuse);
        if (fd < 0) {
            if (error == platform::RegularFileError::NotRegular) {
                problem(path + " is not a regular file; it was left out.");
            } else if (error != platform::RegularFileError::Missing) {
                problem(path + " cannot be read; it was left out.");
            }
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && !unchanged(file, st)) {
            // Set before dispatch because readTo() stores state_ with the new offset.
            state_ = fileState(st);
            switch (file.kind) {
                case SourceKind::Journal:
                case SourceKind::Events:
                    syncLines(file, fd, st.st_size);
                    break;
                case SourceKind::Backup:
                    syncBackup(file, fd, st.st_size);
                    break;
                case SourceKind::Log:
                    syncLog(file, fd, st.st_size);
                    break;
            }
        }
        ::close(fd);
    }

    // The source's row, made when new; read inside the writer's
    // transaction, so its read_to is what every row committed agrees with.
    KnownSource source(const SourceFile& file, const std::string& fingerprint) {
        // ON CONFLICT with RETURNING yields an id only when the row is new, starting at read_to 0.
        // Otherwise the existing row, perhaps indexed from another bench or another path, supplies
        // its id and read_to.
        const Result inserted = db_.run(
            "INSERT INTO sources (kind, path, fingerprint, bench, serial, read_to, file_state) "
            "VALUES ($1, $2, $3, $4, $5, 0, '') ON CONFLICT (path, fingerprint) DO NOTHING "
            "RETURNING id",
            {std::string(kindWord(file.kind)), file.relative, fingerprint, options_.bench,
             std::int64_t{file.serial}});
        if (!inserted.rows.empty()) {
            return {integer(inserted.rows[0][0]), fingerprint, 0, ""};
        }
        const Result found =
            db_.run("SELECT id, read_to FROM sources WHERE path = $1 AND fingerprint = $2",
                    {file.relative, fingerprint});
        if (found.rows.empty()) {
            throw DatabaseError("the source " + file.relative + " vanished from " +
                                db_.description());
        }
        return {integer(found.rows[0][0]), fingerprint, integer(found.rows[0][1]), ""};
    }

    // How far the source is read now, and the file's state then.
    void readTo(const KnownSource& source, std::int64_t offset) {
        // Writes state_, the state of the file being read, so the next sync's unchanged() can
        // match it.
        db_.run("UPDATE sources SET read_to = $2, file_state = $3 WHERE id = $1",
                {source.id, offset, state_});
    }

    // Nothing seen means no sighting to record. The upsert keeps the earlier first_seen and later
    // last_seen; the version is replaced only when the incoming one has a version_seen at least as
    // late, so a source without a version leaves the stored one.
    void valveSeen(int serial, const ValveSighting& sighting) {
        if (!sighting.lastSeen) {
            return;
        }
        db_.run(
            "INSERT INTO valves (serial, software_version, version_seen, first_seen, last_seen) "
            "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (serial) DO UPDATE SET "
            "software_version = CASE WHEN excluded.version_seen IS NOT NULL AND "
            "(valves.version_seen IS NULL OR excluded.version_seen >= valves.version_seen) "
            "THEN excluded.software_version ELSE valves.software_version END, "
            "version_seen = CASE WHEN excluded.version_seen IS NOT NULL AND "
            "(valves.version_seen IS NULL OR excluded.version_seen >= valves.version_seen) "
            "THEN excluded.version_seen ELSE valves.version_seen END, "
            "first_seen = CASE WHEN excluded.first_seen < valves.first_seen "
            "THEN excluded.first_seen ELSE valves.first_seen END, "
            "last_seen = CASE WHEN excluded.last_seen > valves.last_seen "
            "THEN excluded.last_seen ELSE valves.last_seen END",
            {std::int64_t{serial}, optional(sighting.softwareVersion),
             optional(sighting.versionSeen), *sighting.firstSeen, *sighting.lastSeen});
    }

    // A journal or events file: the lines appended since the last sync.
    void syncLines(const SourceFile& file, int fd, std::int64_t size) {
        // The fingerprint is the digest of the first record line, so the same content found at
        // another path maps to the same source row.
        const auto first = firstRecordLine(fd, size);
        if (!first) {
            return;  // a header alone: nothing to index yet
        }
        Transaction transaction(db_);
        const KnownSource known = source(file, digestOf(*first));
        // A read_to at the file's size means every byte is indexed; a read_to past it means the
        // file is shorter than the indexed one.
        if (known.readTo >= size) {
            if (known.readTo > size) {
                problem(options_.dataFolder + file.relative +
                        " is shorter than when it was indexed; it was left out.");
                return;
            }
            readTo(known, known.readTo);  // a copy: read already
            transaction.commit();
            return;
        }
        std::string text;
        // Only the bytes after read_to are read; the readers are given read_to so offsets they
        // report are offsets in the whole file.
        if (!readRange(fd, known.readTo, size, text)) {
            problem(options_.dataFolder + file.relative + " cannot be read; it was left out.");
            return;
        }
        ValveSighting sighting;
        int skipped = 0;
        std::uint64_t end = 0;
        if (file.kind == SourceKind::Journal) {
            end = indexJournal(file, known, text, sighting, skipped);
        } else {
            end = indexEvents(file, known, text, sighting, skipped);
        }
        if (skipped > 0) {
            problem(options_.dataFolder + file.relative + ": " + std::to_string(skipped) +
                    (skipped == 1 ? " line that is" : " lines that are") +
                    " torn or not in the file's form " + (skipped == 1 ? "was" : "were") +
                    " left out.");
        }
        // The reader stopped before any whole line, so nothing is committed and the same range is
        // read next sync.
        if (static_cast<std::int64_t>(end) == known.readTo) {
            return;  // no whole line yet: read again next time
        }
        readTo(known, static_cast<std::int64_t>(end));
        valveSeen(file.serial, sighting);
        transaction.commit();
        ++report_.filesRead;
    }

    // Writes are unique by source and line offset, so a line indexed before adds nothing and
    // report_.writes counts only new rows. earlierOutcomes are outcome lines for entries whose
    // write row may have come in before; they update that row by entry number.
    std::uint64_t indexJournal(const SourceFile& file, const KnownSource& known,
                               const std::string& text, ValveSighting& sighting, int& skipped) {
        const settings::JournalReading reading =
            settings::readJournalText(text, static_cast<std::uint64_t>(known.readTo));
        skipped = reading.skippedLines;
        for (const settings::JournalRecord& r : reading.records) {
            const Result result = db_.run(
                "INSERT INTO writes (source_id, line_offset, entry, serial, sent, tool, reg, "
                "name, value_before, value_sent, store_command, outcome, outcome_text, decided) "
                "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) "
                "ON CONFLICT (source_id, line_offset) DO NOTHING",
                {known.id, static_cast<std::int64_t>(r.offset), r.entry, std::int64_t{file.serial},
                 static_cast<std::int64_t>(r.sent), r.tool, std::int64_t{r.reg}, r.name,
                 r.before ? Value(std::int64_t{*r.before}) : Value(), std::int64_t{r.value},
                 std::int64_t{r.store ? 1 : 0}, std::string(settings::outcomeWord(r.outcome)),
                 r.outcomeText,
                 r.decided ? Value(static_cast<std::int64_t>(*r.decided)) : Value()});
            report_.writes += result.changed;
            sighting.seen(r.sent);
        }
        for (const settings::JournalOutcomeLine& o : reading.earlierOutcomes) {
            const Result result = db_.run(
                "UPDATE writes SET outcome = $3, outcome_text = $4, decided = $5 "
                "WHERE source_id = $1 AND entry = $2",
                {known.id, o.entry, std::string(settings::outcomeWord(o.outcome)), o.text,
                 static_cast<std::int64_t>(o.decided)});
            report_.outcomes += result.changed;
            sighting.seen(o.decided);
        }
        return reading.endOffset;
    }

    // The image's row among the valve's distinct images.
    std::int64_t imageId(int serial, int wordCount, const settings::SettingsImage& image) {
        const std::string words = wordsText(image, wordCount);
        const std::string digest = digestOf(std::to_string(wordCount) + ":" + words);
        const Result inserted = db_.run(
            "INSERT INTO images (serial, digest, word_count, words) VALUES ($1, $2, $3, $4) "
            "ON CONFLICT (serial, digest) DO NOTHING RETURNING id",
            {std::int64_t{serial}, digest, std::int64_t{wordCount}, words});
        if (!inserted.rows.empty()) {
            return integer(inserted.rows[0][0]);
        }
        const Result found = db_.run("SELECT id FROM images WHERE serial = $1 AND digest = $2",
                                     {std::int64_t{serial}, digest});
        return integer(found.rows.at(0)[0]);
    }

    // One snapshot per source and offset; report_.snapshots counts only rows actually inserted.
    void snapshot(const KnownSource& known, std::int64_t offset, int serial, std::time_t when,
                  const SettingsRecord& record, const char* origin) {
        const std::int64_t image = imageId(serial, record.wordCount, record.image);
        const Result result = db_.run(
            "INSERT INTO snapshots (source_id, line_offset, serial, taken, image_id, "
            "software_version, origin) VALUES ($1, $2, $3, $4, $5, $6, $7) "
            "ON CONFLICT (source_id, line_offset) DO NOTHING",
            {known.id, offset, std::int64_t{serial}, static_cast<std::int64_t>(when), image,
             record.softwareVersion ? Value(std::int64_t{*record.softwareVersion}) : Value(),
             std::string(origin)});
        report_.snapshots += result.changed;
    }

    std::uint64_t indexEvents(const SourceFile& file, const KnownSource& known,
                              const std::string& text, ValveSighting& sighting, int& skipped) {
        // An event whose fields do not fit its kind counts as skipped and gives no sighting.
        // Sessions are unique by session_key rather than by source, so a session seen in two files
        // is added once; a session end updates its row and is not counted.
        const EventReading reading = readEventsText(text, static_cast<std::uint64_t>(known.readTo));
        skipped = reading.skippedLines;
        const std::int64_t serial = file.serial;
        for (const Event& event : reading.events) {
            const auto offset = static_cast<std::int64_t>(event.offset);
            const auto when = static_cast<std::int64_t>(event.when);
            bool fits = true;
            switch (event.kind) {
                case EventKind::SessionStart:
                    if (const auto s = sessionOf(event)) {
                        report_.sessions +=
                            db_.run(
                                   "INSERT INTO sessions (session_key, serial, bench, user_name, "
                                   "program, started) VALUES ($1, $2, $3, $4, $5, $6) "
                                   "ON CONFLICT (session_key) DO NOTHING",
                                   {s->key, serial, s->bench, s->user, s->program, when})
                                .changed;
                    } else {
                        fits = false;
                    }
                    break;
                case EventKind::SessionEnd:
                    if (const auto key = sessionEndOf(event)) {
                        db_.run("UPDATE sessions SET ended = $2 WHERE session_key = $1",
                                {*key, when});
                    } else {
                        fits = false;
                    }
                    break;
                case EventKind::Settings:
                    if (const auto s = settingsOf(event)) {
                        // Settings snapshots use the event's own time; their software version
                        // feeds the valve's sighting with that time.
                        snapshot(known, offset, file.serial, event.when, *s, "settings");
                        if (s->softwareVersion) {
                            sighting.version(*s->softwareVersion, when);
                        }
                    } else {
                        fits = false;
                    }
                    break;
                case EventKind::Download:
                    if (const auto d = downloadOf(event)) {
                        report_.downloads +=
                            db_.run(
                                   "INSERT INTO downloads (source_id, line_offset, serial, "
                                   "happened, tool, file, backup, outcome, outcome_text) VALUES "
                                   "($1, $2, $3, $4, $5, $6, $7, $8, $9) "
                                   "ON CONFLICT (source_id, line_offset) DO NOTHING",
                                   {known.id, offset, serial, when, d->tool, d->file, d->backup,
                                    d->outcome, d->text})
                                .changed;
                    } else {
                        fits = false;
                    }
                    break;
                case EventKind::Traveler:
                    if (const auto t = travelerOf(event)) {
                        std::vector<Value> values = {known.id, offset,    serial,
                                                     when,     t->output, t->destination};
                        // The Traveler's fields fill $7 to $13 in order, customer through
                        // control_configuration.
                        values.insert(values.end(), t->fields.begin(), t->fields.end());
                        report_.travelers +=
                            db_.run(
                                   "INSERT INTO travelers (source_id, line_offset, serial, "
                                   "happened, output, destination, customer, engine_type, "
                                   "board_serial, valve_part_number, supply_transducer, "
                                   "manifold_transducer, control_configuration) VALUES ($1, $2, "
                                   "$3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13) "
                                   "ON CONFLICT (source_id, line_offset) DO NOTHING",
                                   values)
                                .changed;
                    } else {
                        fits = false;
                    }
                    break;
            }
            if (fits) {
                sighting.seen(when);
            } else {
                ++skipped;
            }
        }
        return reading.endOffset;
    }

    // A backup: the valve's settings just before a download, taken as a
    // snapshot at the time in its name.
    void syncBackup(const SourceFile& file, int fd, std::int64_t size) {
        const std::string path = options_.dataFolder + file.relative;
        std::string text;
        if (!readRange(fd, 0, size, text)) {
            problem(path + " cannot be read; it was left out.");
            return;
        }
        // The time comes from the name after the folder's '/'.
        const auto when = backupTime(file.relative.substr(file.relative.find('/') + 1));
        const settings::SettingsFileContents contents = settings::checkSettingsText(text, path);
        if (!when || !contents.readable()) {
            problem(path + " is not a backup of valve settings; it was left out.");
            return;
        }
        Transaction transaction(db_);
        const KnownSource known = source(file, digestOf(text));
        if (known.readTo == size) {
            readTo(known, size);
            transaction.commit();
            return;
        }
        SettingsRecord record;
        // The word count is capped at kMaxSettingsWords, so a file with more words keeps only that
        // many.
        record.wordCount = std::min(contents.wordsInFile, settings::kMaxSettingsWords);
        record.image = contents.image;
        snapshot(known, 0, file.serial, *when, record, "backup");
        ValveSighting sighting;
        sighting.seen(*when);
        valveSeen(file.serial, sighting);
        readTo(known, size);
        transaction.commit();
        ++report_.filesRead;
    }

    // A log hour: its first and last whole records and how many there are.
    void syncLog(const SourceFile& file, int fd, std::int64_t size) {
        const std::string path = options_.dataFolder + file.relative;
        const std::int64_t records = size / static_cast<std::int64_t>(datalog::kLiveSampleSize);
        if (records == 0) {
            return;
        }
        const std::int64_t whole = records * static_cast<std::int64_t>(datalog::kLiveSampleSize);
        std::string first;
        std::string last;
        if (!readRange(fd, 0, datalog::kLiveSampleSize, first) ||
            !readRange(fd, whole - static_cast<std::int64_t>(datalog::kLiveSampleSize), whole,
                       last) ||
            first.size() != datalog::kLiveSampleSize || last.size() != datalog::kLiveSampleSize) {
            problem(path + " cannot be read; it was left out.");
            return;
        }
        const auto decode = [](const std::string& bytes) {
            return datalog::decodeSample(std::span<const std::uint8_t, datalog::kLiveSampleSize>(
                reinterpret_cast<const std::uint8_t*>(bytes.data()), datalog::kLiveSampleSize));
        };
        const datalog::LiveSample firstSample = decode(first);
        const datalog::LiveSample lastSample = decode(last);
        // The records' times are plausible, near each other and near the
        // hour the file is named for.
        int year = 0, month = 0, day = 0, hour = 0;
        // The name's date and hour follow the first underscore; sourceFiles guarantees that
        // underscore exists.
        const auto named = std::sscanf(file.relative.c_str() + file.relative.find('_'),
                                       "_%d_%d_%d_%d.log", &year, &month, &day, &hour) == 4
                               ? localTime(year, month, day, hour, 0, 0)
                               : std::nullopt;
        // Refused when the name gives no hour, either sample is before the earliest plausible
        // time, the samples lie more than 48 hours apart, or the first is more than 48 hours from
        // the named hour.
        if (!named || firstSample.time < kEarliestPlausibleTime ||
            lastSample.time < kEarliestPlausibleTime ||
            std::abs(std::int64_t{lastSample.time} - firstSample.time) > kLongestLogSpan ||
            std::abs(std::int64_t{firstSample.time} - *named) > kLongestLogSpan) {
            problem(path + " is not a log file; it was left out.");
            return;
        }
        Transaction transaction(db_);
        const KnownSource known = source(file, digestOf(first));
        // The same whole records were indexed already, perhaps from a copy; only the state is
        // recorded.
        if (known.readTo == whole) {
            readTo(known, whole);
            transaction.commit();
            return;
        }
        // log_hours is unique by source, so a grown hour updates last_record and record_count in
        // place, and that update counts toward logHours too.
        report_.logHours +=
            db_.run(
                   "INSERT INTO log_hours (source_id, serial, file, first_record, last_record, "
                   "record_count) VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (source_id) DO "
                   "UPDATE SET last_record = excluded.last_record, "
                   "record_count = excluded.record_count",
                   {known.id, std::int64_t{file.serial}, file.relative,
                    std::int64_t{firstSample.time}, std::int64_t{lastSample.time}, records})
                .changed;
        ValveSighting sighting;
        sighting.seen(firstSample.time);
        sighting.seen(lastSample.time);
        // The version comes from the last sample's live software-version register, timed at that
        // sample.
        sighting.version(lastSample.registers[settings::live::kSoftwareVersion], lastSample.time);
        valveSeen(file.serial, sighting);
        readTo(known, whole);
        transaction.commit();
        ++report_.filesRead;
    }

    Database& db_;
    SyncOptions options_;
    SyncReport report_;
    std::map<std::string, std::vector<KnownSource>> known_;
    std::string state_;  // of the file being read
};

// counted(1, "write", "writes") gives "1 write", counted(3, ...) "3 writes".
std::string counted(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

// filesRead is left out, so files re-read that added no rows still count as nothing new.
bool SyncReport::nothingNew() const {
    return writes == 0 && outcomes == 0 && sessions == 0 && snapshots == 0 && downloads == 0 &&
           travelers == 0 && logHours == 0;
}

// writes 3, sessions 1, snapshots 2 with filesRead 2 gives "3 writes, 1 session and 2 snapshots
// from 2 files"; zero counts are dropped and " and " joins only the last pair.
std::string SyncReport::summary() const {
    if (nothingNew()) {
        return "nothing new";
    }
    std::vector<std::string> parts;
    const auto add = [&](std::int64_t n, const char* one, const char* many) {
        if (n > 0) {
            parts.push_back(counted(n, one, many));
        }
    };
    add(writes, "write", "writes");
    add(outcomes, "outcome", "outcomes");
    add(sessions, "session", "sessions");
    add(snapshots, "snapshot", "snapshots");
    add(downloads, "download", "downloads");
    add(travelers, "Traveler", "Travelers");
    add(logHours, "log hour", "log hours");
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    return text + " from " + counted(filesRead, "file", "files");
}

SyncReport sync(Database& db, const SyncOptions& options) {
    return Syncer(db, options).run();
}

// A 64-bit hash that xors in each byte and multiplies, printed as 16 lowercase hex digits; the
// same bytes always give the same text.
std::string digestOf(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace history
