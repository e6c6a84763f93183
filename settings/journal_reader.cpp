/*
 * Turns write-journal text into one record per write attempt. readJournal reads a file from a byte
 * offset to its end and passes the text to readJournalText, which takes only whole lines and
 * splits each into CSV fields. An eight-field line is kept as a complete older-form attempt, and a
 * ten-field sending line opens a record. A later outcome line with the same entry number settles
 * that record. The offsets it returns let a caller read a growing file in parts.
 */
#include "settings/journal_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "platform/regular_file.h"
#include "settings/csv_fields.h"

namespace settings {

namespace {

// The whole text must be the number: an empty string, a leading space or plus sign, trailing
// characters or an out-of-range value all give none, since std::from_chars neither skips nor
// accepts them.
template <typename Number>
std::optional<Number> number(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<WriteOutcome> outcomeOfWord(const std::string& word) {
    // Only these six outcomes are matched; any other word gives none, and the caller counts the
    // line as skipped.
    for (const WriteOutcome outcome :
         {WriteOutcome::Confirmed, WriteOutcome::Refused, WriteOutcome::NoReply, WriteOutcome::Late,
          WriteOutcome::Unconfirmed, WriteOutcome::NotSent}) {
        if (word == outcomeWord(outcome)) {
            return outcome;
        }
    }
    return std::nullopt;
}

// The outcome of an older line, from the start of its result text.
WriteOutcome outcomeOfLegacyResult(const std::string& result) {
    // rfind at position 0 only tests for a prefix, so "refused by the valve" matches "refused";
    // text that starts with none of the five prefixes is Unknown.
    const auto startsWith = [&](const char* prefix) { return result.rfind(prefix, 0) == 0; };
    if (startsWith("confirmed")) {
        return WriteOutcome::Confirmed;
    }
    if (startsWith("refused")) {
        return WriteOutcome::Refused;
    }
    if (startsWith("no reply")) {
        return WriteOutcome::NoReply;
    }
    if (startsWith("not sent")) {
        return WriteOutcome::NotSent;
    }
    if (startsWith("not confirmed")) {
        return WriteOutcome::Unconfirmed;
    }
    return WriteOutcome::Unknown;
}

// The fields every line has (the first eight columns); false when one of
// them is not what it should be.
bool readCommonFields(const std::vector<std::string>& f, JournalRecord& record, std::time_t& time) {
    // Columns: 0 time, 1 tool, 2 register, 3 name, 4 value before, 5 value sent, 7 store flag;
    // column 6, the result text, is read by the caller, which has checked that there are at least
    // eight fields.
    const auto when = parseIsoTime(f[0]);
    const auto reg = number<int>(f[2]);
    const auto value = number<std::int32_t>(f[5]);
    std::optional<std::int32_t> before;
    // An empty or "unknown" before value means not known; any other text must parse, or the whole
    // line is rejected.
    if (!f[4].empty() && f[4] != "unknown") {
        before = number<std::int32_t>(f[4]);
        if (!before) {
            return false;
        }
    }
    if (!when || !reg || !value || (f[7] != "store" && !f[7].empty())) {
        return false;
    }
    time = *when;
    record.tool = f[1];
    record.reg = *reg;
    record.name = f[3];
    record.before = before;
    record.value = *value;
    record.store = f[7] == "store";
    return true;
}

}  // namespace

JournalReading readJournalText(std::string_view text, std::uint64_t firstOffset) {
    JournalReading reading;
    reading.endOffset = firstOffset;
    // Where the attempt of each entry number is among the records.
    std::map<std::int64_t, std::size_t> byEntry;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            break;  // not whole yet: left for the next reading
        }
        // Offsets are file positions, not text positions: with firstOffset 1000 and a 40-byte line
        // ending at index 40, offset is 1000 and endOffset becomes 1041.
        const std::uint64_t offset = firstOffset + at;
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        reading.endOffset = firstOffset + at;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.rfind("time,", 0) == 0) {
            continue;  // a blank line or a header
        }
        const auto fields = csvFields(line);
        JournalRecord record;
        record.offset = offset;
        std::time_t time = 0;
        // Only lines of 8 fields (older form) or 10 fields (with entry number and state) are read;
        // anything else, or a broken quote, is counted as skipped.
        if (!fields || (fields->size() != 8 && fields->size() != 10) ||
            !readCommonFields(*fields, record, time)) {
            ++reading.skippedLines;
            continue;
        }
        const std::vector<std::string>& f = *fields;
        if (f.size() == 8) {
            // The older form: one complete attempt per line.
            record.legacy = true;
            record.sent = time;
            record.outcome = outcomeOfLegacyResult(f[6]);
            record.outcomeText = f[6];
            record.decided = time;
            reading.records.push_back(std::move(record));
            continue;
        }
        const auto entry = number<std::int64_t>(f[8]);
        // A positive entry number is required; 0 is what older-form records carry.
        if (!entry || *entry <= 0) {
            ++reading.skippedLines;
            continue;
        }
        record.entry = *entry;
        if (f[9] == "sending") {
            record.sent = time;
            // A later sending line with the same entry number replaces the index, so an outcome
            // after it settles the most recent attempt.
            byEntry[*entry] = reading.records.size();
            reading.records.push_back(std::move(record));
            continue;
        }
        const auto outcome = outcomeOfWord(f[9]);
        if (!outcome) {
            ++reading.skippedLines;
            continue;
        }
        // The outcome updates the record in place. An outcome with no sending line earlier in this
        // text goes to earlierOutcomes, so the caller can settle an attempt that an earlier
        // reading reported as Unknown.
        if (const auto found = byEntry.find(*entry); found != byEntry.end()) {
            JournalRecord& attempt = reading.records[found->second];
            attempt.outcome = *outcome;
            attempt.outcomeText = f[6];
            attempt.decided = time;
        } else {
            reading.earlierOutcomes.push_back({offset, *entry, *outcome, f[6], time});
        }
    }
    return reading;
}

JournalReading readJournal(const std::string& path, std::uint64_t fromOffset) {
    JournalReading reading;
    reading.endOffset = fromOffset;
    platform::RegularFileError error = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, error, platform::Links::Refuse);
    if (fd < 0) {
        reading.error =
            path + (error == platform::RegularFileError::Missing      ? ": no such file"
                    : error == platform::RegularFileError::NotRegular ? " is not a regular file"
                                                                      : " cannot be read");
        return reading;
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) < fromOffset) {
        // Shorter than what was read before: not the file read then.
        reading.error = path + " is shorter than at the last reading; read it again from the start";
        ::close(fd);
        return reading;
    }
    std::string text;
    char buffer[65536];
    off_t offset = static_cast<off_t>(fromOffset);
    while (true) {
        // pread at an explicit offset is repeated until it returns 0 at end of file; EINTR
        // retries, and any other error abandons the reading with the system's message.
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            reading.error = path + ": " + std::strerror(errno);
            ::close(fd);
            return reading;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        offset += got;
    }
    ::close(fd);
    return readJournalText(text, fromOffset);
}

std::optional<std::string> findJournal(const std::string& folder, int serialNumber) {
    // Opening and closing the file is the only check made, so the path can still vanish before it
    // is read.
    const std::string path = journalPath(folder, serialNumber);
    platform::RegularFileError error = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, error, platform::Links::Refuse);
    if (fd < 0) {
        return std::nullopt;
    }
    ::close(fd);
    return path;
}

}  // namespace settings
