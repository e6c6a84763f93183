#pragma once

// Appending live samples to the hourly log files. Each handled reply opens
// its hour's file, appends one 44-byte record when logging is enabled and
// closes the file again, so other programs (and playback) can read the file
// while monitoring runs. Failures never interrupt monitoring: the sample is
// dropped and the outcome is only returned for whoever wants to know.

#include <string>

#include "datalog/live_sample.h"
#include "datalog/log_clock.h"

namespace datalog {

enum class AppendOutcome {
    Written,      // one whole record appended
    LoggingOff,   // file opened (and so created) but nothing written
    OpenFailed,   // folder missing or not writable: sample dropped
    WriteFailed,  // short write: the partial record was cut off again
};

// The `error` of an append that found something other than a regular file
// (a folder, a pipe, a device) where its log file belongs.
inline constexpr int kLogNotARegularFile = -1;

// Opens `path` for appending, writes `sample` when `logEnabled`, and
// closes it. A file that ends in a partial record (a short write from an
// earlier run) is first cut back to its last whole record, and a short write
// now is cut back the same way, so records always start at multiples of 44.
// Only a regular file is written, never through a symbolic link, and the
// open never waits (a pipe named like the file is refused). On OpenFailed
// or WriteFailed, `error` (when given) receives the system's errno or
// kLogNotARegularFile; else 0.
AppendOutcome appendSampleToFile(const std::string& path, const LiveSample& sample, bool logEnabled,
                                 int* error = nullptr);

class LogWriter {
  public:
    explicit LogWriter(ClockSource clock = systemClock);

    // One handled reply: reads the clock once, names the file from the
    // serial number (0 until the first settings reply) and the local date and
    // hour, and appends the registers with the calendar time.
    AppendOutcome append(int serialNumber, const LiveRegisters& registers, bool logEnabled);
    // The same with a clock reading the caller has already taken (the one it
    // shows in the status bar, say), so both agree on the hour.
    AppendOutcome appendAt(const ClockReading& now, int serialNumber,
                           const LiveRegisters& registers, bool logEnabled);

    // The file the last append went to (empty before the first).
    const std::string& lastPath() const { return lastPath_; }
    // Why the last append failed (errno or kLogNotARegularFile), 0 when it
    // did not.
    int lastError() const { return lastError_; }

  private:
    ClockSource clock_;
    std::string lastPath_;
    int lastError_ = 0;
};

}  // namespace datalog
