#pragma once

// A change to the valve as the charts mark it: a confirmed write or the
// store command, with its time, a short label and the text of its tooltip.
// Live markers and the marks playback takes from the write journal are made
// the same way, so both read alike.

#include <cstdint>
#include <ctime>
#include <string>

namespace datalog {

struct ChangeMark {
    std::time_t when = 0;
    std::string label;    // the parameter's short name, or "stored"
    std::string tooltip;  // e.g. "Maximum Flow 4000 → 4100 (confirmed 12:03:14)"
};

// A confirmed write of a settings word: labelled with the parameter's name
// (max_flow), its tooltip naming the setting as the Calibration Data form
// does (its group and label), the values before and after as the forms show
// them and the local time of the confirmation. The store command word
// gives the store command's mark; a number that is no settings word (0 ...
// 119) is named by its number.
ChangeMark writeChangeMark(int word, std::int32_t before, std::int32_t after,
                           std::time_t confirmed);
// The store command: "stored", "Settings stored (confirmed 12:03:14)".
ChangeMark storeChangeMark(std::time_t confirmed);

}  // namespace datalog
