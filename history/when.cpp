/*
 * Turns times into local text and parses what a person types back into a time. parseWhen reads the
 * date, an optional " " or "T" time with optional seconds, and an optional "Z" or ±hh:mm zone,
 * each with sscanf and %n so every field must have its exact width. It then converts with timegm
 * less the zone offset when a zone was given, and with mktime in local time otherwise.
 */
#include "history/when.h"

#include <cstdio>

namespace history {

std::string localTimeText(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::optional<std::time_t> parseWhen(const std::string& text, DayPart dateAlone, std::time_t now) {
    if (text == "now") {
        return now;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    int used = 0;
    // %n counts the characters consumed, so "2026-1-05" (used 9) is refused, as is any other field
    // not written with its full width.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10) {
        return std::nullopt;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::string rest = text.substr(10);
    const bool dateOnly = rest.empty();
    if (!dateOnly) {
        if (rest[0] != ' ' && rest[0] != 'T') {
            return std::nullopt;
        }
        int timeUsed = 0;
        if (std::sscanf(rest.c_str() + 1, "%2d:%2d%n", &hour, &minute, &timeUsed) != 2 ||
            timeUsed != 5) {
            return std::nullopt;
        }
        // Skips the separator and "hh:mm", leaving ":ss", a zone or nothing.
        rest = rest.substr(6);
        if (!rest.empty() && rest[0] == ':') {
            int secondsUsed = 0;
            if (std::sscanf(rest.c_str() + 1, "%2d%n", &second, &secondsUsed) != 1 ||
                secondsUsed != 2) {
                return std::nullopt;
            }
            // Skips ":ss", leaving only a possible zone.
            rest = rest.substr(3);
        }
    }
    std::optional<long> offset;
    if (rest == "Z") {
        offset = 0;
    } else if (!rest.empty()) {
        int zoneHours = 0;
        int zoneMinutes = 0;
        int zoneUsed = 0;
        if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') ||
            std::sscanf(rest.c_str() + 1, "%2d:%2d%n", &zoneHours, &zoneMinutes, &zoneUsed) != 2 ||
            zoneUsed != 5 || zoneHours > 14 || zoneMinutes > 59) {
            return std::nullopt;
        }
        // "+01:30" gives 5400 and "-05:00" gives -18000; subtracting it from the timegm reading
        // turns 12:00+01:00 into 11:00 UTC.
        offset = (zoneHours * 3600L + zoneMinutes * 60L) * (rest[0] == '-' ? -1 : 1);
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    // Only a date typed alone moves to 23:59:59; an explicit "00:00" is kept as typed.
    if (dateOnly && dateAlone == DayPart::End) {
        hour = 23;
        minute = 59;
        second = 59;
    }
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // -1 lets mktime work out daylight saving for that date itself; timegm does not use it.
    parts.tm_isdst = -1;
    const std::time_t found = offset ? ::timegm(&parts) - *offset : std::mktime(&parts);
    // Both move 31 February into March: such a date is no date.
    if (parts.tm_mday != day || parts.tm_mon != month - 1) {
        return std::nullopt;
    }
    return found;
}

}  // namespace history
