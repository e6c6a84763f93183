/*
 * Keeps the write-ahead journal of one valve, a CSV file that other writers may append to under
 * the same flock. open selects the file by serial number. sending and decided each go through
 * whileLocked, which takes the lock and compares the file's size with knownSize_. When they
 * differ, catchUp reads the new bytes, cuts off a torn tail and raises lastEntry_. appendLine then
 * writes and syncs one line, truncating it away on failure. pending_ links the number sending
 * returns to its decided call, and knownBefore_ carries what an outcome revealed into later
 * sending lines.
 */
#include "settings/write_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_lock.h"
#include "platform/folders.h"
#include "platform/regular_file.h"
#include "settings/csv_fields.h"
#include "settings/journal_reader.h"

namespace settings {

namespace {

// Builds one ten-column line. Text fields go through csvField, a missing before value becomes
// "unknown", and the command column is empty unless store is set. A sending line passes "sending"
// as both result and line.
std::string journalLine(std::time_t when, const JournalEntry& entry, const std::string& result,
                        std::int64_t number, const char* line) {
    std::string text = isoLocalTime(when);
    text += ',' + csvField(entry.tool);
    text += ',' + std::to_string(entry.reg);
    text += ',' + csvField(entry.name);
    text += ',' + (entry.before ? std::to_string(*entry.before) : std::string("unknown"));
    text += ',' + std::to_string(entry.sent);
    text += ',' + csvField(result);
    text += ',' + std::string(entry.store ? "store" : "");
    text += ',' + std::to_string(number);
    text += ',' + std::string(line);
    return text + "\n";
}

// Uses pread so the descriptor's offset is untouched. Interrupted reads are retried. It returns
// false on an error, or when end of file comes before `to` (the file shrank meanwhile). The caller
// must ensure to >= from.
bool readAt(int fd, off_t from, off_t to, std::string& text) {
    text.resize(static_cast<std::size_t>(to - from));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::pread(fd, text.data() + done, text.size() - done, from + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

const char* outcomeWord(WriteOutcome outcome) {
    switch (outcome) {
        case WriteOutcome::Confirmed:
            return "confirmed";
        case WriteOutcome::Refused:
            return "refused";
        case WriteOutcome::NoReply:
            return "no reply";
        case WriteOutcome::Late:
            return "late";
        case WriteOutcome::Unconfirmed:
            return "unconfirmed";
        case WriteOutcome::NotSent:
            return "not sent";
        case WriteOutcome::Unknown:
            break;
    }
    return "unknown";
}

std::string journalPath(const std::string& folder, int serialNumber) {
    std::string base = folder;
    // Trailing slashes are dropped but a lone "/" is kept: folder "/j//" and serial 5 give
    // "/j/SN5.csv".
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/SN" + std::to_string(serialNumber) + ".csv";
}

// The default write call is ::write; setWriteCall can replace it. folder_ is trimmed the same way
// as in journalPath, so makeFolders and the file path agree on the folder.
WriteJournal::WriteJournal(std::string folder)
    : folder_(std::move(folder)), write_([](int fd, const void* bytes, std::size_t count) {
          return ::write(fd, bytes, count);
      }) {
    while (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
}

WriteJournal::~WriteJournal() {
    close();
}

// An errno of 0 is reported as EIO, so a message never ends in the text for success.
std::string WriteJournal::failure(const std::string& what, int number) const {
    return "The write journal " + path_ + " " + what + ": " +
           std::strerror(number != 0 ? number : EIO) + ".";
}

bool WriteJournal::open(int serialNumber, std::string& error) {
    // Reopening the same serial keeps pending_ and knownBefore_. Any other serial closes first,
    // discarding them.
    if (isOpen() && serial_ == serialNumber) {
        return true;
    }
    close();
    const std::string path = pathFor(serialNumber);
    if (!platform::makeFolders(folder_)) {
        error = "The write journal folder " + folder_ +
                " cannot be created: " + std::strerror(errno) + ".";
        return false;
    }
    platform::FileError why;
    const int fd = platform::openForAppending(path, why);
    if (fd < 0) {
        error = "The write journal " + why.text(path) + ".";
        return false;
    }
    fd_ = fd;
    serial_ = serialNumber;
    path_ = path;
    knownSize_ = -1;  // read whole at the first look
    lastEntry_ = 0;
    // Caught up with now (the header written to a new file), so that even a
    // journal that is never written to reads as one.
    std::string problem;
    // The empty append makes catchUp run now. On failure the descriptor is closed, so a
    // half-opened journal never reports isOpen.
    if (!whileLocked(problem, [] { return true; })) {
        error = problem;
        close();
        return false;
    }
    return true;
}

// Runs `append` under the file's lock, once what other writers added since
// this object last looked (and a torn line they left) is dealt with.
bool WriteJournal::whileLocked(std::string& error, const std::function<bool()>& append) {
    // The lock lives until this function returns, so the size check, catch-up and append form one
    // step against every writer taking the same lock.
    const platform::FileLock lock(fd_);
    struct stat st {};
    if (lock.error() != 0 || ::fstat(fd_, &st) != 0) {
        error = failure("cannot be locked", lock.error() != 0 ? lock.error() : errno);
        return false;
    }
    // An unchanged size means no one else appended since our last line, so nothing is read. A
    // knownSize_ of -1 never matches.
    if (st.st_size != knownSize_ && !catchUp(st.st_size, error)) {
        return false;
    }
    return append();
}

// Brings what this object knows up to the file's `size`: a torn last line
// (left by a writer that died in the middle of it, or by a full disk) is
// cut off, the entry numbers others wrote are noted, and an empty file gets
// its header. Runs under the lock.
bool WriteJournal::catchUp(off_t size, std::string& error) {
    // Only bytes new since our last look are read. If the file is now shorter than we knew, it is
    // read from 0. Example: knownSize_ 500 and size 620 read bytes 500..620; size 300 reads
    // 0..300.
    const off_t from = knownSize_ >= 0 && knownSize_ <= size ? knownSize_ : 0;
    if (size != from) {
        std::string text;
        if (!readAt(fd_, from, size, text)) {
            error = failure("cannot be read", errno);
            return false;
        }
        // whole is the offset just past the last newline. With no newline at all, every new byte
        // is torn. Example: from 500 and text "a\nbc" give whole 502, cutting the 2 bytes "bc".
        const std::size_t lastEnd = text.rfind('\n');
        const off_t whole =
            lastEnd == std::string::npos ? from : from + static_cast<off_t>(lastEnd) + 1;
        if (whole != size) {
            if (::ftruncate(fd_, whole) != 0) {
                error = failure("ends in a torn line that cannot be cut off", errno);
                return false;
            }
            text.resize(static_cast<std::size_t>(whole - from));
            size = whole;
        }
        // Only whole lines are parsed. Taking the highest entry number from both records and
        // outcome lines lets the next sending number follow every other writer's attempts.
        const JournalReading reading = readJournalText(text, static_cast<std::uint64_t>(from));
        for (const JournalRecord& record : reading.records) {
            lastEntry_ = std::max(lastEntry_, record.entry);
        }
        for (const JournalOutcomeLine& outcome : reading.earlierOutcomes) {
            lastEntry_ = std::max(lastEntry_, outcome.entry);
        }
    }
    knownSize_ = size;
    if (size == 0) {
        // The header goes through appendLine, which moves knownSize_ past it.
        return appendLine(std::string(kHeader) + "\n", error);
    }
    return true;
}

// Appends one line in one write and syncs it; a short or failed write is cut
// back to the last whole line. Runs under the lock, after catchUp.
bool WriteJournal::appendLine(const std::string& line, std::string& error) {
    // before is the size after catchUp, which is where O_APPEND places this line while the lock is
    // held.
    const off_t before = knownSize_;
    ssize_t written = -1;
    do {
        written = write_(fd_, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    int number = written < 0 ? errno : 0;
    // An EINVAL from fdatasync (a descriptor that cannot be synced) is ignored. Any other sync
    // failure counts the line as not written.
    if (written == static_cast<ssize_t>(line.size()) && ::fdatasync(fd_) != 0 && errno != EINVAL) {
        number = errno;
        written = -1;
    }
    // A short write with errno 0 is reported as ENOSPC.
    if (written != static_cast<ssize_t>(line.size())) {
        // A line that is not on the disk whole is not in the file at all.
        ::ftruncate(fd_, before);
        error = failure("cannot be written", number != 0 ? number : ENOSPC);
        return false;
    }
    knownSize_ = before + static_cast<off_t>(line.size());
    return true;
}

std::optional<std::int64_t> WriteJournal::sending(JournalEntry entry, std::string& error) {
    if (!isOpen()) {
        error = "The write journal is not open.";
        return std::nullopt;
    }
    // The journal's knowledge overrides the caller's before value: nullopt is written as
    // "unknown", and a late echo's value is written as the value before.
    if (const auto known = knownBefore_.find(entry.reg); known != knownBefore_.end()) {
        entry.before = known->second;
    }
    std::int64_t number = 0;
    // The number is chosen inside the lock, after catchUp, so two writers of one file never take
    // the same number.
    const bool written = whileLocked(error, [&] {
        number = lastEntry_ + 1;
        return appendLine(journalLine(entry.when, entry, "sending", number, "sending"), error);
    });
    if (!written) {
        return std::nullopt;
    }
    // On failure neither lastEntry_ nor pending_ changes, so decided refuses that number.
    lastEntry_ = number;
    pending_[number] = std::move(entry);
    return number;
}

bool WriteJournal::decided(std::int64_t number, WriteOutcome outcome, const std::string& text,
                           std::time_t when, std::string& error) {
    const auto found = pending_.find(number);
    // Each number can be decided once: its entry is erased here, before the line is written.
    if (!isOpen() || found == pending_.end()) {
        error = "The write journal has no attempt " + std::to_string(number) + " under way.";
        return false;
    }
    const JournalEntry entry = found->second;
    pending_.erase(found);
    // What the valve holds now, as far as this attempt tells.
    switch (outcome) {
        case WriteOutcome::Confirmed:
            knownBefore_.erase(entry.reg);
            break;
        case WriteOutcome::Late:
            knownBefore_[entry.reg] = entry.sent;
            break;
        case WriteOutcome::NoReply:
        case WriteOutcome::Unconfirmed:
        case WriteOutcome::Unknown:
            knownBefore_[entry.reg] = std::nullopt;
            break;
        case WriteOutcome::Refused:
        case WriteOutcome::NotSent:
            break;
    }
    // If this append fails, the attempt is already out of pending_ and knownBefore_ has already
    // changed.
    return whileLocked(error, [&] {
        return appendLine(journalLine(when, entry, text, number, outcomeWord(outcome)), error);
    });
}

// Resets every per-file field, so closing twice is harmless and a later open starts from empty
// maps.
void WriteJournal::close() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = -1;
    serial_.reset();
    path_.clear();
    knownSize_ = -1;
    lastEntry_ = 0;
    pending_.clear();
    knownBefore_.clear();
}

std::string isoLocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S%z", &local);
    // strftime gives +0100; ISO 8601's extended form wants +01:00.
    std::string iso = text;
    if (iso.size() >= 5) {
        // Inserts the colon two characters from the end: "...21:40:44+0100" becomes
        // "...21:40:44+01:00".
        iso.insert(iso.size() - 2, 1, ':');
    }
    return iso;
}

std::optional<std::time_t> parseIsoTime(const std::string& text) {
    // 2026-12-12T21:40:44+01:00 (or Z for UTC)
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int consumed = 0;
    // %n counts consumed characters. A field written with fewer digits shifts that count away from
    // 19 and is refused, which also ensures substr(19) below is in range.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                    &second, &consumed) != 6 ||
        consumed != 19) {
        return std::nullopt;
    }
    const std::string zone = text.substr(19);
    long offset = 0;
    if (zone != "Z") {
        int zoneHours = 0;
        int zoneMinutes = 0;
        int zoneConsumed = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') ||
            std::sscanf(zone.c_str() + 1, "%2d:%2d%n", &zoneHours, &zoneMinutes, &zoneConsumed) !=
                2 ||
            zoneConsumed != 5) {
            return std::nullopt;
        }
        // The offset is in seconds, negative west of UTC: "+01:00" gives 3600 and "-05:30" gives
        // -19800.
        offset = (zoneHours * 3600L + zoneMinutes * 60L) * (zone[0] == '-' ? -1 : 1);
    }
    // A second of 60 allows a leap second. Day is not checked against the month, so timegm
    // normalises 31 April to 1 May.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC; subtracting the offset yields the instant, so 21:40:44+01:00
    // becomes 20:40:44 UTC.
    return ::timegm(&utc) - offset;
}

}  // namespace settings
