#pragma once

// The texts widgets print numbers with. Each is formatted into a buffer of
// 100 characters; longer results (absurd magnitudes) are cut, never overrun.

#include <cstdint>
#include <string>
#include <string_view>

namespace widgets {

inline constexpr std::size_t kTextBufferSize = 100;

// The decimals code of a live value: 3, 2 and 1 print that many decimals,
// any other code the value truncated toward zero as an integer.
std::string formatDecimals(double value, std::int16_t code);

// Scale and tick labels: one decimal when asked, else the truncated integer.
std::string formatScaleLabel(double value, bool oneDecimal);

// The value with a fixed number of decimals ("%.2f" for 2).
std::string formatFixed(double value, int decimals);

// Texts that the original system passed through a format string (units such
// as "%%"): a doubled percent sign prints one, everything else prints as it
// stands, so a stray conversion in a caller's text can never be interpreted.
std::string expandPercentSigns(std::string_view text);

}  // namespace widgets
