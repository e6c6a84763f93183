#pragma once

// What Flowdeck records for the valve history beyond the write journal, the
// backups and the hourly logs: NVLLiquidValve/events/SN<serial>.csv, one
// append-only CSV file per valve, one line per event:
//
//   time,event,details
//   2026-12-12T21:40:44+01:00,session start,bench7:4242:1797108044,bench7,anna,Flowdeck
//   2026-12-12T21:40:45+01:00,settings,28,120,0 512 4096 ... 0
//   2026-12-12T22:10:03+01:00,download,Download
//   Setting,/home/anna/valve.dat,SN1234_2026-12-12_221001.dat,completed,Settings downloaded ...
//   2026-12-12T22:15:40+01:00,traveler,PDF,/home/anna/t.pdf,ACME,T53,B-17 rev C,VP-9,ST-1,MT-2,CC-3
//   2026-12-12T23:00:01+01:00,session end,bench7:4242:1797108044
//
// - session start: the session's key (unique on every bench), the bench's
//   host name, the user and the program. A session is one valve on one
//   bench, from the settings phase that found it until another valve is
//   found or the program ends; "session end" names its key.
// - settings: what one settings phase read: the software version register
//   (the version times ten; empty when unknown), the number of settings
//   words and the words, separated by spaces.
// - download: the tool, the settings file downloaded, the backup's file
//   name in the backups folder, the outcome word ("completed", "not read
//   back", "stopped", "not started") and the outcome in words.
// - traveler: "printed" or "PDF", the printer or the PDF file, then the
//   seven Required Information fields in the order of the form.
//
// Each line goes out in one write() on a descriptor opened with O_APPEND,
// under an flock, and is synced; a torn line left by a writer that died is
// cut off before the next one. The files are the program's own names: only
// a regular file is used, never through a symbolic link, never waiting on a
// FIFO, created 0644 whatever the umask.

#include <array>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings_image.h"

namespace history {

inline constexpr const char* kEventsHeader = "time,event,details";

// platform::dataFolder() + "events". No trailing '/'.
std::string eventsFolder();
// <folder>/SN<serial>.csv
std::string eventsPath(const std::string& folder, int serialNumber);

enum class EventKind { SessionStart, SessionEnd, Settings, Download, Traveler };
const char* eventWord(EventKind kind);

struct SessionRecord {
    std::string key;
    std::string bench;
    std::string user;
    std::string program;
};

struct SettingsRecord {
    std::optional<int> softwareVersion;  // live register 11
    int wordCount = 0;
    settings::SettingsImage image{};
};

struct DownloadRecord {
    std::string tool;
    std::string file;
    std::string backup;  // the file name in the backups folder
    std::string outcome;
    std::string text;
};

inline constexpr std::size_t kTravelerFieldCount = 7;

struct TravelerRecord {
    std::string output;       // "printed" or "PDF"
    std::string destination;  // the printer, or the PDF file
    // Customer, Engine Type, Board S/N & Rev., Valve Part #, Supply
    // Transducer #, Manifold Transducer #, Control Configuration.
    std::array<std::string, kTravelerFieldCount> fields;
};

// The labels of the Traveler fields, as the form has them.
const std::array<const char*, kTravelerFieldCount>& travelerFieldLabels();

// One line of an events file.
struct Event {
    std::uint64_t offset = 0;  // where the line starts: unique within the file
    std::time_t when = 0;
    EventKind kind = EventKind::SessionStart;
    std::vector<std::string> fields;  // after the time and the event word
};

struct EventReading {
    std::vector<Event> events;
    // Just after the last whole line: where the next reading starts.
    std::uint64_t endOffset = 0;
    int skippedLines = 0;  // torn or malformed (the header not counted)
};

// Reads events text; `firstOffset` is where it starts in its file. A last
// line without its line end is left for the next reading.
EventReading readEventsText(std::string_view text, std::uint64_t firstOffset = 0);

// The typed records in an event's fields; none when they do not fit.
std::optional<SessionRecord> sessionOf(const Event& event);
std::optional<std::string> sessionEndOf(const Event& event);  // the key
std::optional<SettingsRecord> settingsOf(const Event& event);
std::optional<DownloadRecord> downloadOf(const Event& event);
std::optional<TravelerRecord> travelerOf(const Event& event);

// Appends events to the files of one events folder.
class EventLog {
  public:
    explicit EventLog(std::string folder);

    const std::string& folder() const { return folder_; }

    bool sessionStarted(int serial, std::time_t when, const SessionRecord& session,
                        std::string& error);
    bool sessionEnded(int serial, std::time_t when, const std::string& key, std::string& error);
    bool settingsRead(int serial, std::time_t when, const SettingsRecord& settings,
                      std::string& error);
    bool downloaded(int serial, std::time_t when, const DownloadRecord& download,
                    std::string& error);
    bool travelerMade(int serial, std::time_t when, const TravelerRecord& traveler,
                      std::string& error);

    // One line; false, with `error` saying why, when it could not be
    // written whole (nothing of it is left in the file then).
    bool append(int serial, std::time_t when, EventKind kind,
                const std::vector<std::string>& fields, std::string& error);

  private:
    std::string folder_;
};

// A session key no other session on any bench has: host, process and time.
std::string newSessionKey(const std::string& bench);
// This machine's host name; "unknown" when it has none.
std::string benchName();
// The user running the program.
std::string userName();

}  // namespace history
