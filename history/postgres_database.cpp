// The PostgreSQL back end: a plant's shared server, reached through libpq.
#include <libpq-fe.h>

#include <cstdlib>
#include <map>

#include "history/database.h"

namespace history {

namespace {

// The lock every writer of the history takes for its transaction (a
// number of our own among the server's advisory locks): syncs from many
// benches take turns, so they never deadlock and never both add a row.
constexpr const char* kWriterLock = "SELECT pg_advisory_xact_lock(7346201)";

// Type numbers of the server's catalogue.
constexpr Oid kInt8 = 20;
// collect reads columns of these integer types, and of kInt8, as std::int64_t and every other type
// as text; run declares only kInt8 or kText for its parameters.
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kText = 25;

// libpq's message on one line: its line breaks and indents become blanks.
std::string trimmed(const std::string& message) {
    // Each run of line breaks, tabs and carriage returns becomes at most one blank, none at the
    // start, and trailing blanks go; blanks already in the message stay. Example: "ERROR:
    // x\n\tDETAIL: y\n" gives "ERROR:  x DETAIL: y".
    std::string text;
    for (const char c : message) {
        if (c == '\n' || c == '\t' || c == '\r') {
            if (!text.empty() && text.back() != ' ') {
                text += ' ';
            }
        } else {
            text += c;
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Owns one libpq connection from construction and closes it on destruction; each distinct SQL text
// is prepared once on that connection and then run by the cached statement name.
class PostgresDatabase final : public Database {
  public:
    PostgresDatabase(PGconn* connection, std::string description)
        : connection_(connection), description_(std::move(description)) {}
    ~PostgresDatabase() override { PQfinish(connection_); }

    Dialect dialect() const override { return Dialect::Postgres; }
    const std::string& description() const override { return description_; }

    Result run(std::string_view sql, const std::vector<Value>& parameters) override {
        // Sized before any c_str() is taken, so no reallocation moves the texts that values points
        // into; they must outlive PQexecPrepared.
        std::vector<std::string> texts(parameters.size());
        std::vector<const char*> values(parameters.size(), nullptr);
        std::vector<Oid> types(parameters.size(), 0);
        // A parameter that is neither a number nor a string keeps a null pointer, which libpq
        // sends as SQL NULL, with type 0 so the server infers it.
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            if (const auto* number = std::get_if<std::int64_t>(&parameters[i])) {
                texts[i] = std::to_string(*number);
                values[i] = texts[i].c_str();
                types[i] = kInt8;
            } else if (const auto* words = std::get_if<std::string>(&parameters[i])) {
                texts[i] = *words;
                values[i] = texts[i].c_str();
                types[i] = kText;
            }
        }
        // The statement's parameter types come from the first call with this SQL text; later calls
        // with the same text reuse it whatever their types.
        const std::string& name = prepared(sql, types);
        // Null lengths and formats: every parameter goes as text, and the result format 0 asks for
        // text values, which collect parses.
        PGresult* result =
            PQexecPrepared(connection_, name.c_str(), static_cast<int>(parameters.size()),
                           values.data(), nullptr, nullptr, 0);
        return collect(result);
    }

    // PQexec takes no parameters and may run several statements; the rows are dropped, but a
    // failure still throws through collect.
    void script(const std::string& sql) override {
        PGresult* result = PQexec(connection_, sql.c_str());
        collect(result);
    }

    // The advisory lock is held until COMMIT or ROLLBACK. If taking it fails, the open transaction
    // is rolled back before rethrowing, so the connection is not left inside a failed transaction.
    void begin() override {
        script("BEGIN");
        try {
            script(kWriterLock);
        } catch (...) {
            rollback();
            throw;
        }
    }
    void commit() override { script("COMMIT"); }
    // Sends nothing on a broken connection and ignores the outcome of ROLLBACK, so it never
    // throws.
    void rollback() noexcept override {
        if (PQstatus(connection_) == CONNECTION_OK) {
            PQclear(PQexec(connection_, "ROLLBACK"));
        }
    }

  private:
    // Names are "s" plus the cache size plus one: s1, s2 and so on. Entries are never removed, so
    // names stay unique. If PQprepare fails, collect throws before the name is cached, and the
    // next try reuses the same number.
    const std::string& prepared(std::string_view sql, const std::vector<Oid>& types) {
        const std::string key(sql);
        const auto found = statements_.find(key);
        if (found != statements_.end()) {
            return found->second;
        }
        // Built by appending: GCC 12 at -O3 warns falsely (-Wrestrict) about
        // "literal" + std::string.
        std::string name = "s";
        name += std::to_string(statements_.size() + 1);
        PGresult* result = PQprepare(connection_, name.c_str(), key.c_str(),
                                     static_cast<int>(types.size()), types.data());
        collect(result);
        return statements_.emplace(key, name).first->second;
    }

    // The rows of a result (freed here); throws for a failed one.
    Result collect(PGresult* result) {
        // A null result from libpq is handled as a fatal error.
        const ExecStatusType status =
            result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // The result's own message is preferred; when it is empty, the connection's message is
            // used.
            const std::string why =
                trimmed(result != nullptr && *PQresultErrorMessage(result) != '\0'
                            ? PQresultErrorMessage(result)
                            : PQerrorMessage(connection_));
            PQclear(result);
            // The flag passed tells the caller whether the connection itself has gone bad, besides
            // the statement failing.
            throw DatabaseError(description_ + ": " + why, PQstatus(connection_) != CONNECTION_OK);
        }
        Result out;
        const int rows = PQntuples(result);
        const int columns = PQnfields(result);
        out.rows.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            Row row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result, r, c) != 0) {
                    row.emplace_back(std::monostate{});
                    continue;
                }
                const char* value = PQgetvalue(result, r, c);
                const Oid type = PQftype(result, c);
                if (type == kInt8 || type == kInt4 || type == kInt2) {
                    row.emplace_back(static_cast<std::int64_t>(std::strtoll(value, nullptr, 10)));
                } else {
                    row.emplace_back(std::string(value));
                }
            }
            out.rows.push_back(std::move(row));
        }
        // PQcmdTuples gives an empty string when the command reports no row count; changed is 0
        // then.
        const char* changed = PQcmdTuples(result);
        out.changed =
            changed != nullptr && *changed != '\0' ? std::strtoll(changed, nullptr, 10) : 0;
        PQclear(result);
        return out;
    }

    PGconn* connection_;
    std::string description_;
    // Server-side prepared statements belong to this connection, so the cache lives exactly as
    // long as connection_.
    std::map<std::string, std::string, std::less<>> statements_;
};

// Replaces libpq's default notice processor, which would print server notices to stderr.
void ignoreNotice(void*, const char*) {}

}  // namespace

std::unique_ptr<Database> openPostgres(const std::string& uri) {
    // A later keyword overrides an earlier one, so the URI's own
    // connect_timeout wins over ours.
    const char* keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"10", uri.c_str(), nullptr};
    // The last argument, expand_dbname = 1, makes libpq parse the dbname value as a full
    // connection URI or string.
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    // libpq returns null only when it cannot allocate the connection object.
    if (connection == nullptr) {
        throw DatabaseError("The PostgreSQL server cannot be reached: out of memory", true);
    }
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string why = trimmed(PQerrorMessage(connection));
        PQfinish(connection);
        // The URI is not repeated: it may hold a password.
        throw DatabaseError("The PostgreSQL server cannot be reached: " + why, true);
    }
    PQsetNoticeProcessor(connection, ignoreNotice, nullptr);
    // The description prefixes every error message from collect. It names only the database and
    // host, never the URI.
    std::string description = "the PostgreSQL database ";
    description += PQdb(connection);
    const char* host = PQhost(connection);
    if (host != nullptr && *host != '\0') {
        description += std::string(" on ") + host;
    }
    return std::make_unique<PostgresDatabase>(connection, std::move(description));
}

}  // namespace history
