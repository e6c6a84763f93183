/*
 * Holds the back-end-independent pieces of the history database. It reads typed values out of
 * result columns and turns a --database text into a dialect and a target. It also chooses that
 * text from the option, the environment or the bench's default file, and hands the location to the
 * SQLite or PostgreSQL opener.
 */
#include "history/database.h"

#include <cstdlib>

#include "platform/folders.h"

namespace history {

bool isNull(const Value& value) {
    return std::holds_alternative<std::monostate>(value);
}

std::int64_t integer(const Value& value) {
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    throw DatabaseError(isNull(value) ? "a number was expected, the column is NULL"
                                      : "a number was expected, the column holds text");
}

std::optional<std::int64_t> optionalInteger(const Value& value) {
    if (isNull(value)) {
        return std::nullopt;
    }
    return integer(value);
}

std::string text(const Value& value) {
    if (const auto* words = std::get_if<std::string>(&value)) {
        return *words;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    return {};
}

std::variant<DatabaseLocation, std::string> parseDatabaseUrl(const std::string& url) {
    // rfind starting at position 0 can only match at the start, so this is a prefix test.
    const auto startsWith = [&](std::string_view prefix) { return url.rfind(prefix, 0) == 0; };
    if (url.empty()) {
        return std::string("The database URL is empty.");
    }
    if (startsWith("postgresql://") || startsWith("postgres://")) {
        return DatabaseLocation{Dialect::Postgres, url};
    }
    std::string path = url;
    if (startsWith("sqlite://")) {
        path = url.substr(9);
    } else if (startsWith("sqlite:")) {
        path = url.substr(7);
    } else if (url.find("://") != std::string::npos) {
        return "Unknown kind of database \"" + url.substr(0, url.find("://")) +
               "\": use a postgresql:// URI or the path of an SQLite file.";
    }
    if (path.empty()) {
        return "The database URL \"" + url + "\" names no file.";
    }
    return DatabaseLocation{Dialect::Sqlite, path};
}

std::string defaultDatabasePath() {
    // The data folder's text is joined to the file name without adding a separator.
    return platform::dataFolder() + "history.sqlite";
}

std::string chosenDatabaseUrl(const std::optional<std::string>& option) {
    if (option) {
        return *option;
    }
    if (const char* fromEnvironment = std::getenv("FLOWDECK_DATABASE");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return defaultDatabasePath();
}

std::unique_ptr<Database> openDatabase(const DatabaseLocation& location, OpenMode mode) {
    if (location.dialect == Dialect::Postgres) {
        return openPostgres(location.target);
    }
    return openSqlite(location.target, mode);
}

}  // namespace history
