#include "datalog/log_reader.h"

#include <sys/stat.h>
#include <unistd.h>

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
    }
    return {};
}

LogFileReader::LogFileReader(const std::string& path) {
    // Never waits on a pipe or device named like a log: refused at once.
    platform::RegularFileError error = platform::RegularFileError::None;
    const int fd = platform::openRegularFileForReading(path, error);
    if (fd < 0) {
        return;
    }
    file_.reset(::fdopen(fd, "rb"));
    struct stat st {};
    if (file_ == nullptr || ::fstat(fd, &st) != 0) {
        if (file_ == nullptr) {
            ::close(fd);
        }
        file_.reset();
        return;
    }
    const auto size = static_cast<std::int64_t>(st.st_size);
    recordCount_ = size / static_cast<std::int64_t>(kLiveSampleSize);
    trailingBytes_ = size % static_cast<std::int64_t>(kLiveSampleSize);
}

LogFileError LogFileReader::error() const {
    if (!isOpen()) {
        return LogFileError::CannotOpen;
    }
    return recordCount_ == 0 ? LogFileError::NoWholeRecord : LogFileError::None;
}

std::size_t LogFileReader::read(std::int64_t first, std::size_t count,
                                std::vector<LiveSample>& out) {
    out.clear();
    if (!isOpen() || first < 0 || count == 0) {
        return 0;
    }
    const auto offset = static_cast<off_t>(first * static_cast<std::int64_t>(kLiveSampleSize));
    if (::fseeko(file_.get(), offset, SEEK_SET) != 0) {
        return 0;
    }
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
