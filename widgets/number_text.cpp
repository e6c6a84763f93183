/*
 * Turns doubles into the texts widgets print. formatFixed writes printf fixed-point text into a
 * fixed buffer, integerText writes the value truncated by truncateToInt, and formatDecimals and
 * formatScaleLabel pick between the two. expandPercentSigns collapses doubled percent signs in
 * caller texts.
 */
#include "widgets/number_text.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "widgets/scaling.h"

namespace widgets {

namespace {

std::string integerText(double value) {
    // An infinity or NaN has no integer; show it as what it is.
    if (!std::isfinite(value)) {
        // With 0 decimals printf prints inf or nan, where truncateToInt would give a limit or 0.
        return formatFixed(value, 0);
    }
    std::array<char, kTextBufferSize> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%d", truncateToInt(value));
    return buffer.data();
}

}  // namespace

std::string formatFixed(double value, int decimals) {
    std::array<char, kTextBufferSize> buffer{};
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, value);
    return buffer.data();
}

std::string formatDecimals(double value, std::int16_t code) {
    switch (code) {
        case 3:
        case 2:
        case 1:
            // Code 2 turns 1.5 into "1.50"; code 0 turns -2.7 into "-2".
            return formatFixed(value, code);
        default:
            return integerText(value);
    }
}

std::string formatScaleLabel(double value, bool oneDecimal) {
    return oneDecimal ? formatFixed(value, 1) : integerText(value);
}

std::string expandPercentSigns(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out.push_back(text[i]);
        // "a%%b" gives "a%b", while a lone "%" stays as it is.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            ++i;
        }
    }
    return out;
}

}  // namespace widgets
