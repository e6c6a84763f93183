/*
 * Writes and reads single comma-separated lines. csvField quotes a field only when it holds a
 * comma or quote, doubling any inner quotes, and csvLine joins the fields and ends the line with a
 * newline. csvFields splits a line back into fields and rejects malformed quoting.
 */
#include "settings/csv_fields.h"

#include <algorithm>

namespace settings {

std::string csvField(const std::string& raw) {
    std::string text = raw;
    // Line breaks become spaces first, so each record stays on one line; the breaks are not
    // restored on reading.
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    if (text.find_first_of(",\"") == std::string::npos) {
        return text;
    }
    // Example: the text a"b,c is written as "a""b,c".
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    return quoted + "\"";
}

std::string csvLine(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            line += ',';
        }
        line += csvField(fields[i]);
    }
    return line + "\n";
}

// The line is taken as given, so a trailing newline such as csvLine adds stays in an unquoted last
// field and makes a quoted last field fail.
std::optional<std::vector<std::string>> csvFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t at = 0;
    while (true) {
        std::string field;
        if (at < line.size() && line[at] == '"') {
            ++at;
            while (true) {
                if (at >= line.size()) {
                    return std::nullopt;  // no closing quote
                }
                if (line[at] == '"') {
                    if (at + 1 < line.size() && line[at + 1] == '"') {
                        field += '"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                field += line[at++];
            }
            if (at < line.size() && line[at] != ',') {
                return std::nullopt;  // text after the closing quote
            }
        } else {
            const std::size_t comma = line.find(',', at);
            const std::size_t end = comma == std::string_view::npos ? line.size() : comma;
            field.assign(line.substr(at, end - at));
            if (field.find('"') != std::string::npos) {
                return std::nullopt;
            }
            at = end;
        }
        fields.push_back(std::move(field));
        // A trailing comma gives a final empty field ("a," gives a and an empty field), and an
        // empty line gives one empty field.
        if (at >= line.size()) {
            return fields;
        }
        ++at;  // the comma
    }
}

}  // namespace settings
