#pragma once

// Times as the history shows them and as a person types them: local time,
// "2026-12-12 21:40:44".

#include <ctime>
#include <optional>
#include <string>

namespace history {

// "2026-12-12 21:40:44" in local time.
std::string localTimeText(std::time_t when);

// What a date alone stands for.
enum class DayPart { Start, End };

// "2026-12-12", "2026-12-12 14:30", "2026-12-12T14:30:05", each optionally
// followed by "Z" or an offset such as "+01:00" (local time without one), or
// "now". A date alone is the start or the end of that day (`dateAlone`).
// None when the text is none of these.
std::optional<std::time_t> parseWhen(const std::string& text, DayPart dateAlone,
                                     std::time_t now = std::time(nullptr));

}  // namespace history
