#pragma once

// The CSV of the program's own record files (the write journal, the
// history's event files): fields separated by commas, a field that holds a
// comma or a quote in quotes (a quote doubled), line ends inside a field
// turned into blanks so that every line is one record.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

std::string csvField(const std::string& raw);
std::string csvLine(const std::vector<std::string>& fields);  // with its line end
// The fields of one line (without its line end); none when its quoting is
// broken.
std::optional<std::vector<std::string>> csvFields(std::string_view line);

}  // namespace settings
