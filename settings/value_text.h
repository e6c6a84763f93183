#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/register_map.h"

namespace settings {

// Typed text turned into a register value, or the reason it was refused.
// Text becomes a value only here, so nothing the technician did not type can
// reach the valve: no empty text read as 0, no 70000 wrapped to 4464.
struct ParsedValue {
    std::optional<std::int32_t> value;
    std::string refusal;  // set when value is empty: what was wrong, for a status line

    explicit operator bool() const { return value.has_value(); }
};

// The range a kind accepts: unsigned 0..65535, signed -32768..32767, and
// -32768..65535 for the unsigned words that accept a minus sign.
struct ValueRange {
    std::int32_t low;
    std::int32_t high;
};
ValueRange rangeOf(WordKind kind);

// Leading and trailing blanks are allowed; anything else that is not one
// optional minus sign and decimal digits is refused.
ParsedValue parseValueText(std::string_view text, WordKind kind);

// The same for a settings word, by its kind.
ParsedValue parseWordText(int word, std::string_view text);

// The 16-bit pattern a value in range goes out as (negative values as their
// two's complement).
constexpr std::uint16_t registerPattern(std::int32_t value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

}  // namespace settings
