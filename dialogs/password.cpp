/*
 * Checks an access-code entry: the entry is stripped of spaces and tabs at both ends, read with
 * std::from_chars as one unsigned 32-bit number, and compared against a small fixed list. Also
 * holds the two fixed texts the password prompt shows.
 */
#include "dialogs/password.h"

#include <charconv>
#include <cstdint>

namespace dialogs {

namespace {

constexpr std::uint32_t kAcceptedCodes[] = {7389, 6477};

// Only spaces and tabs are stripped; other whitespace such as a newline stays and makes the parse
// fail.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool isAcceptedPassword(std::string_view entry) {
    const std::string_view digits = trimmed(entry);
    std::uint32_t code = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    // Refuses an empty or blank entry, a sign or other non-digit at the start, a value too large
    // for 32 bits, and trailing characters: "12a" parses 12, but end stops before "a", so it
    // fails.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return false;
    }
    for (const std::uint32_t accepted : kAcceptedCodes) {
        if (code == accepted) {
            return true;
        }
    }
    return false;
}

const char* const kPasswordAssistanceText =
    "For assistance regarding valve settings  \nplease contact \n\nEngineering Department "
    "\nNorvale\n\nTel: (555) 014-2200\nFax: (555) 014-2201";
const char* const kPasswordWrongText =
    "The password is incorrect!  \nPlease contact \n\nEngineering Department \nNorvale\n\nTel: "
    "(555) 014-2200\nFax: (555) 014-2201";

}  // namespace dialogs
