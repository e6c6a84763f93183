/*
 * Tracks whether log appends succeed and turns that into texts for the user. record is called once
 * per append outcome. It switches between the failing and writing states and counts the records
 * not written. It also keeps the reason and path of the first failure, so that failureMessage and
 * statusText can describe it. logFailureReason maps an errno to a short phrase and falls back to
 * the system's message.
 */
#include "datalog/log_health.h"

#include <cerrno>
#include <system_error>

#include "platform/display_text.h"

namespace datalog {

namespace {

std::string recordCount(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " record" : " records");
}

}  // namespace

std::string logFailureReason(int error) {
    switch (error) {
        case kLogNotARegularFile:
            return "the log file's name is taken by a folder or special file";
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EFBIG:
            return "the log file is too large";
        case EACCES:
        case EPERM:
            return "the log folder is not writable";
        case EROFS:
            return "the log folder is on a read-only disk";
        case ENOENT:
        case ENOTDIR:
            return "the log folder is missing";
        case EIO:
            return "the disk reported an input/output error";
        // An error of 0, which is record's default, still yields a readable reason.
        case 0:
            return "the log file could not be written";
        default:
            // Any other errno reads as the standard library's generic message for it.
            return std::error_code(error, std::generic_category()).message();
    }
}

LogHealth::Change LogHealth::record(AppendOutcome outcome, int error, const std::string& path) {
    switch (outcome) {
        case AppendOutcome::LoggingOff:
            return Change::None;
        case AppendOutcome::Written:
            if (!failing_) {
                return Change::None;
            }
            // resumed_ keeps the resume notice in statusText until clearResumeNotice is called.
            // notWritten_ is left as it is so the notice can still give the failure's count.
            failing_ = false;
            resumed_ = true;
            return Change::Resumed;
        case AppendOutcome::OpenFailed:
        case AppendOutcome::WriteFailed:
            break;
    }
    // Every failed append counts toward the lifetime total, whether or not a failure is already in
    // progress.
    ++totalNotWritten_;
    // Later failures are only counted. The reason and path stay those of the first failure and no
    // new Change is returned, so the owner shows one message per failure.
    if (failing_) {
        ++notWritten_;
        return Change::None;
    }
    failing_ = true;
    resumed_ = false;
    // Starting at 1 counts this record and discards the count left over from the previous failure.
    notWritten_ = 1;
    reason_ = logFailureReason(error);
    failedPath_ = path;
    return Change::Failed;
}

std::string LogHealth::failureMessage() const {
    if (!failing_) {
        return {};
    }
    std::string text = "Logging failed: " + reason_ + ".\n";
    if (!failedPath_.empty()) {
        text += "Log file: " + platform::escapeForDisplay(failedPath_) + "\n";
    }
    return text +
           "Samples are not being recorded. Monitoring goes on, and logging resumes by itself "
           "once the file can be written again.";
}

std::string LogHealth::statusText() const {
    if (failing_) {
        return "Logging failed (" + reason_ + "): " + recordCount(notWritten_) + " not written";
    }
    if (resumed_) {
        return "Logging resumed: " + recordCount(notWritten_) +
               (notWritten_ == 1 ? " was" : " were") + " not written";
    }
    return {};
}

}  // namespace datalog
