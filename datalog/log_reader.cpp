/*
 * Opens a log file, counts its whole 44-byte records, decodes ranges of them and judges whether
 * the file is plausibly a log. The reader fixes recordCount_ and trailingBytes_ from the file size
 * at opening, and error() derives the open and empty states from them. checkLogFile then reads the
 * records in chunks of 4096. It rejects the file at the first time before 1980, or at the first
 * record that widens the span of times beyond 48 hours.
 */
#include "datalog/log_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "platform/regular_file.h"

namespace datalog {

std::string logFileErrorText(LogFileError error) {
    switch (error) {
        case LogFileError::None:
            return {};
        case LogFileError::CannotOpen:
            return "This log file could not be opened.";
        case LogFileError::NoWholeRecord:
            return "This log file holds no whole record.";
        case LogFileError::NotALog:
            return "This file is not a log file.";
    }
    // Reached only for a value that is none of the listed enumerators.
    return {};
}

LogCheck checkLogFile(LogFileReader& reader) {
    // An unopened or empty file is reported before any record is read.
    if (reader.error() != LogFileError::None) {
        return {reader.error(), logFileErrorText(reader.error())};
    }
    constexpr std::int64_t kEarliestPlausibleTime = 315532800;  // 1980-01-01 00:00:00 UTC
    constexpr std::int64_t kLongestPlausibleSpan = 48 * 3600;
    constexpr std::int64_t kRecordsPerChunk = 4096;
    // These start values are replaced by the first record's time, so the span is always measured
    // between real record times.
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    std::int64_t latest = std::numeric_limits<std::int64_t>::min();
    std::vector<LiveSample> chunk;
    for (std::int64_t first = 0; first < reader.recordCount(); first += kRecordsPerChunk) {
        // Never beyond the records counted at opening: a log that grows
        // meanwhile is taken as it was checked.
        const auto count =
            static_cast<std::size_t>(std::min(kRecordsPerChunk, reader.recordCount() - first));
        // read clears chunk and fills it with what it could decode; a short read just makes the
        // inner loop shorter.
        reader.read(first, count, chunk);
        for (std::size_t i = 0; i < chunk.size(); ++i) {
            const std::int64_t time = chunk[i].time;
            earliest = std::min(earliest, time);
            latest = std::max(latest, time);
            // Builds the 1-based record number only when a message needs it: entry i of the chunk
            // that starts at 4096 is record 4096 + i + 1.
            const auto record = [&] {
                return std::to_string(first + static_cast<std::int64_t>(i) + 1);
            };
            if (time < kEarliestPlausibleTime) {
                return {LogFileError::NotALog, "This file is not a log file: record " + record() +
                                                   " has a time before 1980 (" +
                                                   std::to_string(time) + ")."};
            }
            // Checked after every record, so the message names the record that first made the span
            // exceed 172800 seconds. Times 1000000000 and 1000000000 + 172801 fail at the second
            // record.
            if (latest - earliest > kLongestPlausibleSpan) {
                return {LogFileError::NotALog,
                        "This file is not a log file: its record times spread over more than 48 "
                        "hours (record " +
                            record() + ")."};
            }
        }
    }
    return {};
}

LogFileReader::LogFileReader(const std::string& path) {
    // Never waits on a pipe or device named like a log: refused at once.
    platform::RegularFileError error = platform::RegularFileError::None;
    // A negative descriptor means the path was refused or could not be opened; nothing is kept and
    // the constructor returns.
    const int fd = platform::openRegularFileForReading(path, error);
    if (fd < 0) {
        return;
    }
    file_.reset(::fdopen(fd, "rb"));
    struct stat st {};
    // Once fdopen succeeds the stream owns the descriptor, so close is called only when fdopen did
    // not succeed.
    if (file_ == nullptr || ::fstat(fd, &st) != 0) {
        if (file_ == nullptr) {
            ::close(fd);
        }
        file_.reset();
        return;
    }
    const auto size = static_cast<std::int64_t>(st.st_size);
    // A 100-byte file holds 2 whole records (88 bytes) and 12 trailing bytes.
    recordCount_ = size / static_cast<std::int64_t>(kLiveSampleSize);
    trailingBytes_ = size % static_cast<std::int64_t>(kLiveSampleSize);
}

LogFileError LogFileReader::error() const {
    if (!isOpen()) {
        return LogFileError::CannotOpen;
    }
    // A file shorter than 44 bytes opens but is reported as NoWholeRecord.
    return recordCount_ == 0 ? LogFileError::NoWholeRecord : LogFileError::None;
}

std::size_t LogFileReader::read(std::int64_t first, std::size_t count,
                                std::vector<LiveSample>& out) {
    out.clear();
    // A negative start or an empty request yields an empty out and 0.
    if (!isOpen() || first < 0 || count == 0) {
        return 0;
    }
    // Records start at multiples of 44, so record 3 begins at byte 132.
    const auto offset = static_cast<off_t>(first * static_cast<std::int64_t>(kLiveSampleSize));
    if (::fseeko(file_.get(), offset, SEEK_SET) != 0) {
        return 0;
    }
    // buffer_ is a member, so repeated chunk reads of the same size reuse its allocation.
    buffer_.resize(count * kLiveSampleSize);
    // Reads what is there now: the file may have grown since it was opened.
    const std::size_t whole =
        std::fread(buffer_.data(), 1, buffer_.size(), file_.get()) / kLiveSampleSize;
    out.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) {
        out.push_back(decodeSample(std::span<const std::uint8_t, kLiveSampleSize>(
            buffer_.data() + i * kLiveSampleSize, kLiveSampleSize)));
    }
    return whole;
}

}  // namespace datalog
