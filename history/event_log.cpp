/*
 * Keeps one append-only CSV file of events per valve, SN<serial>.csv under the events folder, and
 * reads such files back. Writers go through EventLog, whose methods turn a record into fields and
 * append one line under a file lock. Before appending, it adds the header to a new file and cuts
 * off a torn last line. Readers pass file text to readEventsText, which yields events with their
 * byte offsets and the offset to resume from. They then convert each event with sessionOf,
 * settingsOf, downloadOf or travelerOf, which refuse fields of the wrong count or form.
 */
#include "history/event_log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/regular_file.h"
#include "settings/csv_fields.h"
#include "settings/write_journal.h"

namespace history {

namespace {

constexpr std::array<EventKind, 5> kKinds = {EventKind::SessionStart, EventKind::SessionEnd,
                                             EventKind::Settings, EventKind::Download,
                                             EventKind::Traveler};

// Compares against eventWord for each kind, so the words written and the words read come from one
// table; an unknown word gives nullopt and the line is counted as skipped.
std::optional<EventKind> kindOfWord(const std::string& word) {
    for (const EventKind kind : kKinds) {
        if (word == eventWord(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// The whole text must be one number: "12" passes, while "12 ", "" and "1x" fail, and so do
// out-of-range values, through from_chars.
template <typename Number>
std::optional<Number> number(std::string_view text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// Joins the first `count` words with single spaces, e.g. {5, -2, 7} with count 3 gives "5 -2 7",
// the form settingsOf splits again.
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

// Where the last whole line of the file ends (0 when none does), looking
// back from `size` in blocks.
off_t lastLineEnd(int fd, off_t size) {
    char block[4096];
    off_t end = size;
    while (end > 0) {
        // With size 10000, the reads cover bytes 5904..9999, then 1808..5903, then 0..1807,
        // stopping at the first '\n' found from the back; a failed or empty read gives -1.
        const off_t start = end > static_cast<off_t>(sizeof block) ? end - sizeof block : 0;
        const ssize_t got = ::pread(fd, block, static_cast<std::size_t>(end - start), start);
        if (got <= 0) {
            return -1;
        }
        for (ssize_t i = got - 1; i >= 0; --i) {
            if (block[i] == '\n') {
                return start + i + 1;
            }
        }
        end = start;
    }
    return 0;
}

}  // namespace

std::string eventsFolder() {
    return platform::dataFolder() + "events";
}

std::string eventsPath(const std::string& folder, int serialNumber) {
    std::string base = folder;
    // Trailing slashes are dropped, keeping a lone "/", so "events/" and "events" both give
    // events/SN22017.csv for serial 22017.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/SN" + std::to_string(serialNumber) + ".csv";
}

const char* eventWord(EventKind kind) {
    switch (kind) {
        case EventKind::SessionStart:
            return "session start";
        case EventKind::SessionEnd:
            return "session end";
        case EventKind::Settings:
            return "settings";
        case EventKind::Download:
            return "download";
        case EventKind::Traveler:
            return "traveler";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

const std::array<const char*, kTravelerFieldCount>& travelerFieldLabels() {
    static const std::array<const char*, kTravelerFieldCount> labels = {"Customer",
                                                                        "Engine Type",
                                                                        "Board S/N & Rev.",
                                                                        "Valve Part #",
                                                                        "Supply Transducer #",
                                                                        "Manifold Transducer #",
                                                                        "Control Configuration"};
    return labels;
}

EventReading readEventsText(std::string_view text, std::uint64_t firstOffset) {
    EventReading reading;
    reading.endOffset = firstOffset;
    std::size_t at = 0;
    // Only whole lines are consumed. A last line without '\n' is left for a later read, and
    // endOffset stays at the end of the last whole line: text "a\nb" at offset 100 gives endOffset
    // 102.
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            break;  // not whole yet
        }
        // The line's start in the file, so a caller can resume or point back at this event.
        const std::uint64_t offset = firstOffset + at;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        reading.endOffset = firstOffset + at;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Blank lines and header lines beginning "time," are passed over without counting as
        // skipped.
        if (line.empty() || line.rfind("time,", 0) == 0) {
            continue;
        }
        auto fields = settings::csvFields(line);
        // A line is counted as skipped when its CSV cannot be split, has fewer than two fields,
        // has a first field that is not an ISO time, or has a second field that is no event word.
        const auto when =
            fields && fields->size() >= 2 ? settings::parseIsoTime((*fields)[0]) : std::nullopt;
        const auto kind = when ? kindOfWord((*fields)[1]) : std::nullopt;
        if (!kind) {
            ++reading.skippedLines;
            continue;
        }
        Event event;
        event.offset = offset;
        event.when = *when;
        event.kind = *kind;
        event.fields.assign(std::make_move_iterator(fields->begin() + 2),
                            std::make_move_iterator(fields->end()));
        reading.events.push_back(std::move(event));
    }
    return reading;
}

std::optional<SessionRecord> sessionOf(const Event& event) {
    const auto& f = event.fields;
    // A session start needs exactly key, bench, user and program with a non-empty key, because the
    // end event names the session by that key alone.
    if (event.kind != EventKind::SessionStart || f.size() != 4 || f[0].empty()) {
        return std::nullopt;
    }
    return SessionRecord{f[0], f[1], f[2], f[3]};
}

std::optional<std::string> sessionEndOf(const Event& event) {
    if (event.kind != EventKind::SessionEnd || event.fields.size() != 1 ||
        event.fields[0].empty()) {
        return std::nullopt;
    }
    return event.fields[0];
}

std::optional<SettingsRecord> settingsOf(const Event& event) {
    const auto& f = event.fields;
    if (event.kind != EventKind::Settings || f.size() != 3) {
        return std::nullopt;
    }
    SettingsRecord record;
    // An empty version field means the version was not known and stays nullopt; a non-empty one
    // must be a number, or the record is refused.
    if (!f[0].empty()) {
        record.softwareVersion = number<int>(f[0]);
        if (!record.softwareVersion) {
            return std::nullopt;
        }
    }
    const auto count = number<int>(f[1]);
    if (!count || *count < 1 || *count > settings::kMaxSettingsWords) {
        return std::nullopt;
    }
    record.wordCount = *count;
    int k = 0;
    std::string_view words = f[2];
    // Words are split on single spaces, so a leading or doubled space gives an empty piece that
    // fails to parse. A count that disagrees with the words rejects the record, e.g. count 3 with
    // "10 20" or with "10 20 30 40".
    while (!words.empty()) {
        const std::size_t space = words.find(' ');
        const auto value = number<std::int32_t>(words.substr(0, space));
        if (!value || k >= record.wordCount) {
            return std::nullopt;
        }
        record.image[static_cast<std::size_t>(k++)] = *value;
        words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    }
    if (k != record.wordCount) {
        return std::nullopt;
    }
    return record;
}

std::optional<DownloadRecord> downloadOf(const Event& event) {
    const auto& f = event.fields;
    if (event.kind != EventKind::Download || f.size() != 5) {
        return std::nullopt;
    }
    return DownloadRecord{f[0], f[1], f[2], f[3], f[4]};
}

std::optional<TravelerRecord> travelerOf(const Event& event) {
    const auto& f = event.fields;
    // A traveler carries output and destination, then one field per travelerFieldLabels entry in
    // that order.
    if (event.kind != EventKind::Traveler || f.size() != 2 + kTravelerFieldCount) {
        return std::nullopt;
    }
    TravelerRecord record;
    record.output = f[0];
    record.destination = f[1];
    for (std::size_t i = 0; i < kTravelerFieldCount; ++i) {
        record.fields[i] = f[2 + i];
    }
    return record;
}

// Trailing slashes are dropped so that messages and eventsPath see one spelling of the folder.
EventLog::EventLog(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
}

bool EventLog::sessionStarted(int serial, std::time_t when, const SessionRecord& session,
                              std::string& error) {
    return append(serial, when, EventKind::SessionStart,
                  {session.key, session.bench, session.user, session.program}, error);
}

bool EventLog::sessionEnded(int serial, std::time_t when, const std::string& key,
                            std::string& error) {
    return append(serial, when, EventKind::SessionEnd, {key}, error);
}

bool EventLog::settingsRead(int serial, std::time_t when, const SettingsRecord& record,
                            std::string& error) {
    return append(serial, when, EventKind::Settings,
                  {record.softwareVersion ? std::to_string(*record.softwareVersion) : "",
                   std::to_string(record.wordCount), wordsText(record.image, record.wordCount)},
                  error);
}

bool EventLog::downloaded(int serial, std::time_t when, const DownloadRecord& record,
                          std::string& error) {
    return append(serial, when, EventKind::Download,
                  {record.tool, record.file, record.backup, record.outcome, record.text}, error);
}

bool EventLog::travelerMade(int serial, std::time_t when, const TravelerRecord& record,
                            std::string& error) {
    // Same order that travelerOf reads back: output, destination, then the traveler fields.
    std::vector<std::string> fields = {record.output, record.destination};
    fields.insert(fields.end(), record.fields.begin(), record.fields.end());
    return append(serial, when, EventKind::Traveler, fields, error);
}

bool EventLog::append(int serial, std::time_t when, EventKind kind,
                      const std::vector<std::string>& fields, std::string& error) {
    const std::string path = eventsPath(folder_, serial);
    if (!platform::makeFolders(folder_)) {
        error =
            "The history folder " + folder_ + " cannot be created: " + std::strerror(errno) + ".";
        return false;
    }
    platform::FileError why;
    const int fd = platform::openForAppending(path, why);
    if (fd < 0) {
        error = "The history record " + why.text(path) + ".";
        return false;
    }
    // Every failure after the open goes through here. It closes the descriptor and builds the
    // message from the errno given, using EIO when that is 0.
    const auto fail = [&](const char* what, int number) {
        error = "The history record " + path + " " + what + ": " +
                std::strerror(number != 0 ? number : EIO) + ".";
        ::close(fd);
        return false;
    };
    // The lock is taken before fstat, so the size seen, the torn-line cut and the append all
    // happen while this writer holds the file.
    const platform::FileLock lock(fd);
    struct stat st {};
    if (lock.error() != 0 || ::fstat(fd, &st) != 0) {
        return fail("cannot be locked", lock.error() != 0 ? lock.error() : errno);
    }
    std::string line;
    if (st.st_size == 0) {
        // New: the mode of every file of ours, whatever the umask.
        ::fchmod(fd, platform::kFileMode);
        line = std::string(kEventsHeader) + "\n";
    } else {
        // A writer that died in the middle of a line left it torn.
        const off_t whole = lastLineEnd(fd, st.st_size);
        if (whole < 0) {
            return fail("cannot be read", errno);
        }
        // Cuts the file back to the end of its last whole line; a file holding only a torn line is
        // cut to 0 and then gets the header again, like a new file.
        if (whole != st.st_size && ::ftruncate(fd, whole) != 0) {
            return fail("ends in a torn line that cannot be cut off", errno);
        }
        st.st_size = whole;
        if (whole == 0) {
            line = std::string(kEventsHeader) + "\n";
        }
    }
    // A line is the local ISO time, the event word, then the kind's fields, joined as one CSV
    // line; a header that is due goes in front, so both are sent in a single write.
    std::vector<std::string> all = {settings::isoLocalTime(when), eventWord(kind)};
    all.insert(all.end(), fields.begin(), fields.end());
    line += settings::csvLine(all);
    ssize_t written = -1;
    // A write interrupted by a signal before writing anything is retried; a short write is
    // reported as ENOSPC.
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(line.size())) {
        const int number = written < 0 ? errno : ENOSPC;
        // A failed or short write is cut back to the size before it, so no partial line is left
        // for readers.
        if (::ftruncate(fd, st.st_size) != 0) {
            // Cut off before the next line is added, by whoever writes next.
        }
        return fail("cannot be written", number);
    }
    // The line is forced to disk before success is reported; EINVAL, which means the file cannot
    // be synced, is not treated as a failure.
    if (::fdatasync(fd) != 0 && errno != EINVAL) {
        return fail("cannot be synced", errno);
    }
    ::close(fd);
    return true;
}

std::string benchName() {
    char name[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays terminated even when
    // gethostname truncates it; an error or an empty name gives "unknown".
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "unknown";
    }
    return name;
}

std::string userName() {
    // Falls back from the password entry to $USER and then to the numeric uid when the earlier
    // source gives nothing.
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_name) {
        return entry->pw_name;
    }
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') {
        return user;
    }
    return std::to_string(::getuid());
}

std::string newSessionKey(const std::string& bench) {
    std::random_device random;
    char tail[16];
    // The key is bench:pid:seconds:8 hex digits, e.g. "bench1:4312:1700000000:0a1b2c3d"; the
    // random tail keeps apart two keys made by one process in the same second.
    std::snprintf(tail, sizeof tail, "%08x", static_cast<unsigned>(random()));
    return bench + ":" + std::to_string(::getpid()) + ":" +
           std::to_string(static_cast<long long>(std::time(nullptr))) + ":" + tail;
}

}  // namespace history
