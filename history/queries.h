#pragma once

// What the history answers: the valves it knows, one valve's timeline, its
// settings at a time, and one setting over time.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "history/database.h"
#include "settings/download_plan.h"
#include "settings/settings_image.h"

namespace history {

struct ValveSummary {
    int serial = 0;
    std::optional<int> softwareVersion;  // live register 11: the version times ten
    std::time_t lastSeen = 0;
    std::int64_t writes = 0;  // write attempts in the journal, the store command included
};

// Every valve, by serial number.
std::vector<ValveSummary> listValves(Database& db);
// One valve; none when the history does not know it.
std::optional<ValveSummary> findValve(Database& db, int serial);

// "Valve S/N 1234, software version 2.8, last seen 2026-12-12 21:40:44, 17 writes"
std::string summaryLine(const ValveSummary& valve);

// "2.8"; "unknown" without a version.
std::string versionText(std::optional<int> softwareVersionRegister);

enum class ItemKind { Session, Settings, Write, Download, Traveler };

struct TimelineItem {
    std::time_t when = 0;
    ItemKind kind = ItemKind::Session;
    std::string text;  // what happened, without the time
};

// The kind as the timeline names it: "session", "settings" ...
const char* itemWord(ItemKind kind);
// "2026-12-12 21:40:44  write     register 117 max_flow 2400 → 2500 ..."
std::string timelineLine(const TimelineItem& item);

// The valve's timeline in time order: sessions, settings snapshots, writes,
// downloads and Travelers, from `since` on when given.
std::vector<TimelineItem> timelineOf(Database& db, int serial,
                                     std::optional<std::time_t> since = std::nullopt);

struct Snapshot {
    std::int64_t id = 0;
    std::time_t taken = 0;
    std::string origin;  // "settings" (a settings phase) or "backup" (before a download)
    std::optional<int> softwareVersion;
    int wordCount = 0;
    settings::SettingsImage image{};
};

// The valve's snapshots in time order.
std::vector<Snapshot> snapshotsOf(Database& db, int serial);

// "2026-12-12 21:40:45, settings phase" / "..., backup before a download"
std::string snapshotLabel(const Snapshot& snapshot);

// The valve's settings at a time: the last snapshot taken then or before,
// with every write the valve confirmed (or echoed late) from that snapshot
// up to the time laid over it.
struct SettingsAt {
    std::time_t snapshotTaken = 0;
    int wordCount = 0;
    settings::SettingsImage image{};
    int writesApplied = 0;
};
std::optional<SettingsAt> settingsAt(Database& db, int serial, std::time_t when);

// The words that differ between the settings at two times, over the words
// both have.
std::vector<settings::WordDifference> settingsDifferences(const SettingsAt& first,
                                                          const SettingsAt& second);

// One setting over time: a point at each snapshot and each write the valve
// confirmed, in time order. `word` is 0..119.
struct StepPoint {
    std::time_t when = 0;
    std::int32_t value = 0;
};
std::vector<StepPoint> settingSeries(Database& db, int serial, int word);

// A write whose value the valve holds (confirmed, or echoed late), of a
// setting (the store command is none).
struct HeldWrite {
    std::time_t when = 0;
    int word = 0;
    std::int32_t value = 0;
};
std::vector<HeldWrite> heldWritesOf(Database& db, int serial);

// The series of one word from what heldWritesOf and snapshotsOf gave, for a
// view that loaded them once and shows one word after another.
std::vector<StepPoint> seriesFrom(const std::vector<Snapshot>& snapshots,
                                  const std::vector<HeldWrite>& writes, int word);

}  // namespace history
