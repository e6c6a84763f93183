/*
 * Turns text into a register value within a word kind's range, or into a refusal sentence.
 * parseValueText trims the text, then checks its form and then its range against rangeOf, and
 * parseWordText only looks up the word's kind first.
 */
#include "settings/value_text.h"

#include <charconv>

namespace settings {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

ParsedValue refused(std::string reason) {
    return ParsedValue{std::nullopt, std::move(reason)};
}

std::string notWholeNumber(std::string_view digits) {
    std::string reason = "\"";
    reason.append(digits).append("\" is not a whole number.");
    return reason;
}

std::string rangeText(ValueRange range) {
    return std::to_string(range.low) + " to " + std::to_string(range.high);
}

}  // namespace

ValueRange rangeOf(WordKind kind) {
    switch (kind) {
        case WordKind::Signed:
            return {-32768, 32767};
        case WordKind::UnsignedAcceptingMinus:
            return {-32768, 65535};
        case WordKind::Unsigned:
            break;
    }
    return {0, 65535};
}

ParsedValue parseValueText(std::string_view text, WordKind kind) {
    const ValueRange range = rangeOf(kind);
    const std::string_view digits = trimmed(text);
    if (digits.empty()) {
        return refused("Enter a number from " + rangeText(range) + ".");
    }
    const bool negative = digits.front() == '-';
    // Only Unsigned has a low bound of 0, so only it gets this message; "-0" is refused here too.
    if (negative && range.low >= 0) {
        return refused("This setting takes no minus sign: enter 0 to 65535.");
    }
    const std::string_view body = negative ? digits.substr(1) : digits;
    // The leading-digit test keeps from_chars from reading a second sign, so "--5" is refused
    // instead of parsing as -5.
    if (body.empty() || body.front() < '0' || body.front() > '9') {
        return refused(notWholeNumber(digits));
    }
    std::int64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), magnitude);
    // Characters left after the digits, as in "12a" or "1 2", leave end short of the body's end.
    if (end != body.data() + body.size()) {
        return refused(notWholeNumber(digits));
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // On overflow, ec marks the result out of range even though end reached the body's end.
    // "70000" for an Unsigned word is refused as above 65535.
    if (ec == std::errc::result_out_of_range || value < range.low || value > range.high) {
        return refused(std::string(digits) + " is out of range: enter " + rangeText(range) + ".");
    }
    return ParsedValue{static_cast<std::int32_t>(value), {}};
}

ParsedValue parseWordText(int word, std::string_view text) {
    return parseValueText(text, wordInfo(word).kind);
}

}  // namespace settings
