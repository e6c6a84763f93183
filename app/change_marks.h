#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/link/valve_writer.h"
#include "datalog/change_mark.h"

namespace app {

// The chart mark of a write the valve confirmed (its echo came, late or in
// time): the word's or the store command's. Nothing for a write that was
// refused or not answered.
std::optional<datalog::ChangeMark> changeMarkOf(const WriteReport& report);

// The marks of the writes to the valve of a log file, in its hour, as the
// valve's write journal in `journalFolder` records them: only writes the
// valve confirmed. Nothing for a file whose name says no valve and hour, or
// whose valve has no journal.
std::vector<datalog::ChangeMark> journalMarksFor(const std::string& logPath,
                                                 const std::string& journalFolder);

}  // namespace app
