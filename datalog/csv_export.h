#pragma once

// Export of a log file to CSV for spreadsheets: a header row, then one row per
// record with the local time (ISO 8601, from the TZ rules in force), the
// calendar seconds, the twenty raw registers and the engineering values the
// gauges show for them (actuator and position feedback capped at 100 % as the
// bars draw them), then the flow error, position error and flow integrator
// as the traces show them.
//
// Before anything is written the file must pass checkLogFile (log_reader.h),
// the check Play Back makes: at least one whole record, and record times
// that a logging PC can have produced. Nothing is exported from a file that
// is not a log.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "datalog/change_mark.h"

namespace datalog {

enum class CsvExportError {
    None,
    CannotOpen,     // the log file is missing or unreadable
    NoWholeRecord,  // empty, or shorter than one record
    NotALog,        // record times implausible: not a log file
    WriteFailed,    // the CSV could not be (completely) written
};

struct CsvExportResult {
    CsvExportError error = CsvExportError::None;
    std::string errorText;           // why, for the user; empty when exported
    std::int64_t records = 0;        // rows written
    std::int64_t trailingBytes = 0;  // partial record at the end, skipped

    bool ok() const { return error == CsvExportError::None; }
    // Non-empty when a partial record was skipped.
    std::string warningText() const;
};

// The changes to the valve while the log was recorded. When there are any,
// the CSV gets a last column "change": at the record nearest in time to each
// change, its tooltip text (several changes at one record are joined by
// "; "). Without changes the CSV has no such column, as before.
using CsvChanges = std::vector<ChangeMark>;

// The header row (without the line end).
std::string csvHeaderRow(bool withChanges = false);

// Writes the CSV of `logPath` to `out`; nothing is written when the file is
// not an exportable log.
CsvExportResult exportLogToCsv(const std::string& logPath, std::ostream& out,
                               const CsvChanges& changes = {});

// The same into `csvPath` (replaced if it exists). The CSV goes to a
// temporary file beside it that is renamed over it once whole, so a failed
// export leaves what was there. Only a regular file is replaced: a symbolic
// link, FIFO, device or folder at `csvPath` is refused and left as it is.
CsvExportResult exportLogToCsvFile(const std::string& logPath, const std::string& csvPath,
                                   const CsvChanges& changes = {});

}  // namespace datalog
