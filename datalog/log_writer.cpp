#include "datalog/log_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "datalog/log_file_name.h"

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
    // "a+b" as open flags, plus O_NONBLOCK so that nothing named like the
    // file can hold the open, and a check that it is a regular file.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        why = errno == EISDIR ? kLogNotARegularFile : errno;
        return AppendOutcome::OpenFailed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISREG(st.st_mode) ? errno : kLogNotARegularFile;
        ::close(fd);
        return AppendOutcome::OpenFailed;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "a+b");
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
