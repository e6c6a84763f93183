#include "datalog/log_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "datalog/log_file_name.h"
#include "platform/regular_file.h"

namespace datalog {

namespace {

// Cuts a partial record off the end of the file so the next record starts on
// a 44-byte boundary; a reader counts records from the start of the file and
// a stray tail in the middle would shift every record after it.
bool alignToWholeRecords(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    const off_t tail = st.st_size % static_cast<off_t>(kLiveSampleSize);
    return tail == 0 || ::ftruncate(fd, st.st_size - tail) == 0;
}

}  // namespace

AppendOutcome appendSampleToFile(const std::string& path, const LiveSample& sample, bool logEnabled,
                                 int* error) {
    int ignored = 0;
    int& why = error != nullptr ? *error : ignored;
    why = 0;
    // Appending, never through a link and never waiting on whatever is
    // named like the file: only a regular file of our own takes records.
    platform::FileError opened;
    const int fd = platform::openForAppending(path, opened);
    if (fd < 0) {
        why = opened.notRegular() ? kLogNotARegularFile : opened.number;
        return AppendOutcome::OpenFailed;
    }
    std::FILE* file = ::fdopen(fd, "ab");
    if (file == nullptr) {
        why = errno;
        ::close(fd);
        return AppendOutcome::OpenFailed;
    }
    AppendOutcome outcome = AppendOutcome::LoggingOff;
    if (logEnabled) {
        // Unbuffered, so a short write shows in fwrite's result and no stale
        // bytes are left in a buffer for fclose to write after the mend.
        std::setvbuf(file, nullptr, _IONBF, 0);
        const SampleBytes bytes = encodeSample(sample);
        errno = 0;
        if (alignToWholeRecords(fd) && std::fwrite(bytes.data(), bytes.size(), 1, file) == 1) {
            outcome = AppendOutcome::Written;
        } else {
            // A short write leaves no errno (the next write would say
            // ENOSPC); a full disk is what causes one.
            why = errno != 0 ? errno : ENOSPC;
            alignToWholeRecords(fd);
            outcome = AppendOutcome::WriteFailed;
        }
    }
    std::fclose(file);
    return outcome;
}

LogWriter::LogWriter(ClockSource clock) : clock_(std::move(clock)) {}

AppendOutcome LogWriter::append(int serialNumber, const LiveRegisters& registers, bool logEnabled) {
    return appendAt(clock_(), serialNumber, registers, logEnabled);
}

AppendOutcome LogWriter::appendAt(const ClockReading& now, int serialNumber,
                                  const LiveRegisters& registers, bool logEnabled) {
    lastPath_ = logFilePath(serialNumber, now);
    LiveSample sample;
    // The record keeps 32-bit seconds; the file layout has no room for more.
    sample.time = static_cast<std::int32_t>(now.calendarSeconds);
    sample.registers = registers;
    return appendSampleToFile(lastPath_, sample, logEnabled, &lastError_);
}

}  // namespace datalog
