/*
 * Reads one valve's history from the database and turns rows into summaries, snapshots, a
 * timeline, the settings at a given time and the series of one settings word. Snapshot words are
 * stored as space-separated decimal text, and imageOfWords rebuilds the image from it. timelineOf
 * queries sessions, snapshots, writes, downloads and Traveler records, each ordered by time then
 * id, and stable-sorts them by time, so items in the same second keep that order. settingsAt takes
 * the latest snapshot at or before a time and lays the held writes since then over it.
 * settingSeries merges snapshots and held writes for one word.
 */
#include "history/queries.h"

#include <algorithm>
#include <charconv>

#include "history/event_log.h"
#include "history/when.h"
#include "settings/register_map.h"

namespace history {

namespace {

// Equals -2^62, far below any real time; used as the lower bound when no `since` is given, so
// every row passes the `>= $2` tests.
constexpr std::int64_t kNoTime = -(std::int64_t{1} << 62);

// Writes whose value the valve holds: confirmed, or echoed after the limit.
constexpr const char* kHeldOutcomes = "outcome IN ('confirmed', 'late')";

// Parses space-separated decimal numbers into the image and sets count to how many were parsed.
// Example: "0 512 4096" gives count 3, image[0..2] = 0, 512, 4096. Parsing stops at the first text
// that is not a number, or at a value outside int32, and a leading blank stops it at once. Words
// past count stay 0.
settings::SettingsImage imageOfWords(const std::string& words, int& count) {
    settings::SettingsImage image{};
    count = 0;
    const char* at = words.data();
    const char* end = words.data() + words.size();
    // The count bound keeps every index inside the image.
    while (at < end && count < settings::kMaxSettingsWords) {
        std::int32_t value = 0;
        const auto [stop, error] = std::from_chars(at, end, value);
        if (error != std::errc()) {
            break;
        }
        image[static_cast<std::size_t>(count++)] = value;
        at = stop;
        while (at < end && *at == ' ') {
            ++at;
        }
    }
    return image;
}

// Column order is the one kValveColumns selects: serial, the software version (NULL when unknown),
// last seen and the number of writes.
ValveSummary summaryOf(const Row& row) {
    ValveSummary valve;
    valve.serial = static_cast<int>(integer(row[0]));
    if (const auto version = optionalInteger(row[1])) {
        valve.softwareVersion = static_cast<int>(*version);
    }
    valve.lastSeen = static_cast<std::time_t>(integer(row[2]));
    valve.writes = integer(row[3]);
    return valve;
}

// The correlated subquery counts each valve's writes, so a valve with none shows 0. Callers append
// their own WHERE or ORDER BY.
constexpr const char* kValveColumns =
    "SELECT v.serial, v.software_version, v.last_seen, "
    "(SELECT count(*) FROM writes w WHERE w.serial = v.serial) FROM valves v";

// A NULL value before a write is shown as "unknown".
std::string valueText(const Value& value) {
    return isNull(value) ? std::string("unknown") : text(value);
}

// The words that changed between two images, over the words both have.
int changedWords(const Snapshot& before, const Snapshot& after) {
    // Only the words both images have are compared. Example: with 28 and 30 words, words 28 and 29
    // are not counted.
    return static_cast<int>(settings::differingWords(before.image, after.image,
                                                     std::min(before.wordCount, after.wordCount))
                                .size());
}

}  // namespace

std::vector<ValveSummary> listValves(Database& db) {
    std::vector<ValveSummary> valves;
    for (const Row& row : db.run(std::string(kValveColumns) + " ORDER BY v.serial").rows) {
        valves.push_back(summaryOf(row));
    }
    return valves;
}

std::optional<ValveSummary> findValve(Database& db, int serial) {
    const Result result =
        db.run(std::string(kValveColumns) + " WHERE v.serial = $1", {std::int64_t{serial}});
    if (result.rows.empty()) {
        return std::nullopt;
    }
    return summaryOf(result.rows[0]);
}

std::string summaryLine(const ValveSummary& valve) {
    // Example: serial 1234, register 28, one write gives "Valve S/N 1234, software version 2.8,
    // last seen <local time>, 1 write".
    return "Valve S/N " + std::to_string(valve.serial) + ", software version " +
           versionText(valve.softwareVersion) + ", last seen " + localTimeText(valve.lastSeen) +
           ", " + std::to_string(valve.writes) + (valve.writes == 1 ? " write" : " writes");
}

// The register holds the version times ten: 28 gives "2.8", and 120 gives "12.0".
std::string versionText(std::optional<int> softwareVersionRegister) {
    if (!softwareVersionRegister) {
        return "unknown";
    }
    const int v = *softwareVersionRegister;
    return std::to_string(v / 10) + "." + std::to_string(std::abs(v % 10));
}

const char* itemWord(ItemKind kind) {
    switch (kind) {
        case ItemKind::Session:
            return "session";
        case ItemKind::Settings:
            return "settings";
        case ItemKind::Write:
            return "write";
        case ItemKind::Download:
            return "download";
        case ItemKind::Traveler:
            return "Traveler";
    }
    // Reached only for a value outside the listed kinds.
    return "";
}

std::string timelineLine(const TimelineItem& item) {
    std::string word = itemWord(item.kind);
    // Pads the word to 9 characters so the texts line up in a column; no word here is longer than
    // 8. Example: "write" gets four blanks.
    word.resize(std::max<std::size_t>(word.size(), 9), ' ');
    return localTimeText(item.when) + "  " + word + " " + item.text;
}

std::vector<Snapshot> snapshotsOf(Database& db, int serial) {
    std::vector<Snapshot> snapshots;
    const Result result = db.run(
        "SELECT s.id, s.taken, s.origin, s.software_version, i.word_count, i.words "
        "FROM snapshots s JOIN images i ON i.id = s.image_id WHERE s.serial = $1 "
        "ORDER BY s.taken, s.id",
        {std::int64_t{serial}});
    for (const Row& row : result.rows) {
        Snapshot s;
        s.id = integer(row[0]);
        s.taken = static_cast<std::time_t>(integer(row[1]));
        s.origin = text(row[2]);
        if (const auto version = optionalInteger(row[3])) {
            s.softwareVersion = static_cast<int>(*version);
        }
        int count = 0;
        s.image = imageOfWords(text(row[5]), count);
        // The word count is the smaller of the parsed count and the stored word_count, so a short
        // or damaged words text never claims words it does not hold.
        s.wordCount = std::min(count, static_cast<int>(integer(row[4])));
        snapshots.push_back(s);
    }
    return snapshots;
}

std::string snapshotLabel(const Snapshot& snapshot) {
    return localTimeText(snapshot.taken) +
           (snapshot.origin == "backup" ? ", backup before a download" : ", settings phase");
}

std::vector<TimelineItem> timelineOf(Database& db, int serial, std::optional<std::time_t> since) {
    const std::int64_t from = since ? static_cast<std::int64_t>(*since) : kNoTime;
    const std::int64_t valve = serial;
    std::vector<TimelineItem> items;
    const auto add = [&](std::int64_t when, ItemKind kind, std::string text) {
        items.push_back({static_cast<std::time_t>(when), kind, std::move(text)});
    };

    // A session is included when it started or ended in range, so one that began before `since`
    // but ended after it still shows. A session with a NULL end that began before `since` does
    // not, since comparing with NULL is never true.
    for (const Row& row :
         db.run("SELECT started, ended, bench, user_name, program FROM sessions "
                "WHERE serial = $1 AND (started >= $2 OR ended >= $2) ORDER BY started, id",
                {valve, from})
             .rows) {
        std::string line = text(row[4]) + " on " + text(row[2]) + " by " + text(row[3]);
        line += isNull(row[1])
                    ? std::string(", no end recorded")
                    : ", until " + localTimeText(static_cast<std::time_t>(integer(row[1])));
        add(integer(row[0]), ItemKind::Session, line);
    }

    // Every snapshot is compared with the one before it, also before `since`.
    const std::vector<Snapshot> snapshots = snapshotsOf(db, serial);
    for (std::size_t i = 0; i < snapshots.size(); ++i) {
        const Snapshot& s = snapshots[i];
        // Skipped items still serve as the snapshot before the next one.
        if (s.taken < from) {
            continue;
        }
        std::string line = s.origin == "backup" ? "backup before a download: " : "read: ";
        line += std::to_string(s.wordCount) + " words";
        if (s.softwareVersion) {
            line += ", software version " + versionText(s.softwareVersion);
        }
        // The first recorded snapshot overall, not only within the shown range.
        if (i == 0) {
            line += " (the first recorded)";
        } else if (const int changed = changedWords(snapshots[i - 1], s); changed == 0) {
            line += " (unchanged)";
        } else {
            line += " (" + std::to_string(changed) + (changed == 1 ? " word" : " words") +
                    " differ from the snapshot before)";
        }
        add(s.taken, ItemKind::Settings, line);
    }

    for (const Row& row :
         db.run("SELECT sent, reg, name, value_before, value_sent, outcome, tool, store_command "
                "FROM writes WHERE serial = $1 AND sent >= $2 ORDER BY sent, id",
                {valve, from})
             .rows) {
        // A store command shows "store command" in place of the register's name.
        const bool store = integer(row[7]) != 0;
        std::string line = "register " + text(row[1]) + " " +
                           (store ? std::string("store command") : text(row[2])) + " " +
                           valueText(row[3]) + " → " + text(row[4]) + " " + text(row[5]) + " (" +
                           text(row[6]) + ")";
        add(integer(row[0]), ItemKind::Write, line);
    }

    for (const Row& row : db.run("SELECT happened, file, backup, outcome, tool FROM downloads "
                                 "WHERE serial = $1 AND happened >= $2 ORDER BY happened, id",
                                 {valve, from})
                              .rows) {
        std::string line = text(row[1]);
        // An empty backup name is left out of the line.
        if (!text(row[2]).empty()) {
            line += ", backup " + text(row[2]);
        }
        line += ": " + text(row[3]) + " (" + text(row[4]) + ")";
        add(integer(row[0]), ItemKind::Download, line);
    }

    for (const Row& row :
         db.run("SELECT happened, output, destination, customer, engine_type, board_serial, "
                "valve_part_number, supply_transducer, manifold_transducer, "
                "control_configuration FROM travelers WHERE serial = $1 AND happened >= $2 "
                "ORDER BY happened, id",
                {valve, from})
             .rows) {
        std::string line =
            text(row[1]) == "PDF" ? "saved as PDF " + text(row[2]) : "printed on " + text(row[2]);
        std::string fields;
        // Columns 3 to 9 follow the order of travelerFieldLabels, and empty fields are skipped.
        // Example: only the first two fields filled gives "printed on P: <label 1> ACME, <label 2>
        // T53".
        for (std::size_t i = 0; i < kTravelerFieldCount; ++i) {
            const std::string value = text(row[3 + i]);
            if (!value.empty()) {
                fields += (fields.empty() ? "" : ", ") + std::string(travelerFieldLabels()[i]) +
                          " " + value;
            }
        }
        add(integer(row[0]), ItemKind::Traveler, fields.empty() ? line : line + ": " + fields);
    }

    // Sorts by time alone; within one second, items keep the order they were added in: sessions,
    // settings, writes, downloads, Traveler records.
    std::stable_sort(items.begin(), items.end(),
                     [](const TimelineItem& a, const TimelineItem& b) { return a.when < b.when; });
    return items;
}

std::optional<SettingsAt> settingsAt(Database& db, int serial, std::time_t when) {
    // Takes the latest snapshot at or before `when`; among snapshots in the same second, the
    // highest id wins.
    const Result found = db.run(
        "SELECT s.taken, i.word_count, i.words FROM snapshots s JOIN images i "
        "ON i.id = s.image_id WHERE s.serial = $1 AND s.taken <= $2 "
        "ORDER BY s.taken DESC, s.id DESC LIMIT 1",
        {std::int64_t{serial}, static_cast<std::int64_t>(when)});
    if (found.rows.empty()) {
        return std::nullopt;
    }
    SettingsAt at;
    at.snapshotTaken = static_cast<std::time_t>(integer(found.rows[0][0]));
    int count = 0;
    at.image = imageOfWords(text(found.rows[0][2]), count);
    at.wordCount = std::min(count, static_cast<int>(integer(found.rows[0][1])));
    // A write in the snapshot's own second may be in it or not; laying it
    // over again changes nothing.
    const Result writes =
        db.run(std::string("SELECT reg, value_sent FROM writes WHERE serial = $1 AND sent >= $2 "
                           "AND sent <= $3 AND store_command = 0 AND ") +
                   kHeldOutcomes + " ORDER BY sent, id",
               {std::int64_t{serial}, static_cast<std::int64_t>(at.snapshotTaken),
                static_cast<std::int64_t>(when)});
    for (const Row& row : writes.rows) {
        const auto word = settings::wordOfRegister(static_cast<int>(integer(row[0])));
        // A write counts only when its register maps to a word that lies within the snapshot's
        // word count and is not a command word. writesApplied counts the writes laid over.
        if (word && *word < at.wordCount && !settings::isCommandWord(*word)) {
            at.image[static_cast<std::size_t>(*word)] = static_cast<std::int32_t>(integer(row[1]));
            ++at.writesApplied;
        }
    }
    return at;
}

std::vector<settings::WordDifference> settingsDifferences(const SettingsAt& first,
                                                          const SettingsAt& second) {
    // Compares only the words both sides have.
    return settings::differingWords(first.image, second.image,
                                    std::min(first.wordCount, second.wordCount));
}

// Returns every held write of the valve, at any time, mapped to its word. Registers with no word,
// and command words, are dropped.
std::vector<HeldWrite> heldWritesOf(Database& db, int serial) {
    std::vector<HeldWrite> writes;
    const Result result =
        db.run(std::string("SELECT sent, reg, value_sent FROM writes WHERE serial = $1 "
                           "AND store_command = 0 AND ") +
                   kHeldOutcomes + " ORDER BY sent, id",
               {std::int64_t{serial}});
    for (const Row& row : result.rows) {
        const auto word = settings::wordOfRegister(static_cast<int>(integer(row[1])));
        if (word && !settings::isCommandWord(*word)) {
            writes.push_back({static_cast<std::time_t>(integer(row[0])), *word,
                              static_cast<std::int32_t>(integer(row[2]))});
        }
    }
    return writes;
}

// Merges the word's value in each snapshot that has it with each held write to it, stable-sorted
// by time; in the same second, snapshot points come before writes.
std::vector<StepPoint> seriesFrom(const std::vector<Snapshot>& snapshots,
                                  const std::vector<HeldWrite>& writes, int word) {
    std::vector<StepPoint> points;
    for (const Snapshot& s : snapshots) {
        if (word < s.wordCount) {
            points.push_back({s.taken, s.image[static_cast<std::size_t>(word)]});
        }
    }
    for (const HeldWrite& w : writes) {
        if (w.word == word) {
            points.push_back({w.when, w.value});
        }
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const StepPoint& a, const StepPoint& b) { return a.when < b.when; });
    return points;
}

// Runs two queries: all snapshots and all held writes of the valve.
std::vector<StepPoint> settingSeries(Database& db, int serial, int word) {
    return seriesFrom(snapshotsOf(db, serial), heldWritesOf(db, serial), word);
}

}  // namespace history
