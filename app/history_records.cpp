/*
 * Turns a tool's download report, or the fields of a Traveler, into a line in the valve's history
 * event file. The report's result picks an outcome word and the backup path is cut to its file
 * name. The line goes to an EventLog on the events folder, and the error text EventLog fills is
 * returned, empty when the line was written.
 */
#include "app/history_records.h"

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
            // NotStarted leaves the switch and gets the same word as any value outside the enum.
            break;
    }
    return "not started";
}

std::string recordDownload(int serial, std::time_t when, const std::string& tool,
                           const std::string& file, const DownloadReport& report) {
    // Only '/' is looked for: "logs/SN12.bak" becomes "SN12.bak", and a path with no '/' is kept
    // whole.
    const std::size_t last = report.backupPath.rfind('/');
    const std::string backup =
        last == std::string::npos ? report.backupPath : report.backupPath.substr(last + 1);
    std::string error;
    history::EventLog(history::eventsFolder())
        .downloaded(serial, when, {tool, file, backup, downloadOutcomeWord(report), report.text},
                    error);
    return error;
}

std::string recordTraveler(int serial, std::time_t when, bool pdf, const std::string& destination,
                           const dialogs::TravelerFields& fields) {
    history::TravelerRecord record;
    // When pdf is false, the destination is the printer.
    record.output = pdf ? "PDF" : "printed";
    record.destination = destination;
    record.fields = {fields.customer,
                     fields.engineType,
                     fields.boardSerial,
                     fields.valvePartNumber,
                     fields.supplyTransducer,
                     fields.manifoldTransducer,
                     fields.controlConfiguration};
    std::string error;
    history::EventLog(history::eventsFolder()).travelerMade(serial, when, record, error);
    return error;
}

}  // namespace app
