#pragma once

// Whether the log files are being written. Monitoring never stops for a
// failed log write, so without this a full disk or a read-only folder would
// lose samples with no sign. The owner feeds it the outcome of every append
// and shows its texts: one message when logging starts failing, a running
// count of the records not written, and a notice when writing works again.

#include <cstdint>
#include <string>

#include "datalog/log_writer.h"

namespace datalog {

// Why a log write failed, for the user ("the disk is full"), from the
// errno (or kLogNotARegularFile) of the failed append.
std::string logFailureReason(int error);

class LogHealth {
  public:
    enum class Change {
        None,     // same state as before
        Failed,   // the first failure after writing worked (or at the start)
        Resumed,  // the first record written after failures
    };

    // One append's outcome, its error (LogWriter::lastError()) and the file
    // it went to. Written ends a failure; OpenFailed and WriteFailed count a
    // record not written; LoggingOff changes nothing (the user chose it).
    Change record(AppendOutcome outcome, int error = 0, const std::string& path = {});

    bool failing() const { return failing_; }
    // Records not written in the current failure (or in the last one, after
    // a resume).
    std::int64_t recordsNotWritten() const { return notWritten_; }
    // All records not written since this object began.
    std::int64_t totalNotWritten() const { return totalNotWritten_; }
    // The reason and file of the failure's first record.
    const std::string& reason() const { return reason_; }
    const std::string& failedPath() const { return failedPath_; }

    // For the one message box or status message at the start of a failure:
    // "Logging failed: the disk is full.\nSamples are not being recorded..."
    std::string failureMessage() const;
    // One line for the status bar: while failing, the reason and the count
    // ("Logging failed (the disk is full): 12 records not written"); after a
    // resume, until clearResumeNotice(), "Logging resumed: 12 records were
    // not written"; else empty.
    std::string statusText() const;
    void clearResumeNotice() { resumed_ = false; }

  private:
    bool failing_ = false;
    bool resumed_ = false;
    std::int64_t notWritten_ = 0;
    std::int64_t totalNotWritten_ = 0;
    std::string reason_;
    std::string failedPath_;
};

}  // namespace datalog
