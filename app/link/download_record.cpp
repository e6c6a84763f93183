/*
 * Adds a download's outcome to the valve's history event file. The report's result becomes a word,
 * the backup path is cut to its last part, and any failure EventLog gives is returned as text.
 */
#include "app/link/download_record.h"

#include "history/event_log.h"

namespace app {

const char* downloadOutcomeWord(const DownloadReport& report) {
    switch (report.result) {
        case DownloadReport::Result::Completed:
            return "completed";
        case DownloadReport::Result::NotReadBack:
            return "not read back";
        case DownloadReport::Result::Stopped:
            return "stopped";
        case DownloadReport::Result::NotStarted:
            break;
    }
    return "not started";
}

std::string recordDownload(int serial, std::time_t when, const std::string& tool,
                           const std::string& file, const DownloadReport& report) {
    // "backups/run.bak" becomes "run.bak"; a path without '/' is used as it is.
    const std::size_t last = report.backupPath.rfind('/');
    const std::string backup =
        last == std::string::npos ? report.backupPath : report.backupPath.substr(last + 1);
    std::string error;
    history::EventLog(history::eventsFolder())
        .downloaded(serial, when, {tool, file, backup, downloadOutcomeWord(report), report.text},
                    error);
    return error;
}

}  // namespace app
