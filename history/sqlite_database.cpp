// The SQLite back end: one file on the bench, in WAL mode so that a query
// reads while a sync writes.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "history/database.h"
#include "platform/regular_file.h"

namespace history {

namespace {

// How long a writer waits for another one before giving up.
constexpr int kBusyTimeoutMs = 60000;

// $1, $2 ... become ?1, ?2 ... (SQLite's numbered parameters); text in
// quotes is left alone.
std::string sqliteParameters(std::string_view sql) {
    // Walks the text once, remembering the open quote character. Outside quotes a '$' before a
    // digit becomes '?', and the digits are copied as they are: "x = $1 AND y = '$2'" becomes "x =
    // ?1 AND y = '$2'". A doubled quote inside quotes closes and reopens, so its contents stay
    // literal.
    std::string out;
    out.reserve(sql.size());
    char quote = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '$' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
            out += '?';
            continue;
        }
        out += c;
    }
    return out;
}

// Whatever is at `path` when it is not a regular file: its kind, else null.
const char* strangeFileAt(const std::string& path) {
    // lstat does not follow a link, so a link is reported as what it is; a name with nothing at it
    // gives null, so absent side files pass.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        return nullptr;
    }
    return platform::nonRegularKind(st.st_mode);
}

// Owns the connection and a cache of prepared statements keyed by the caller's SQL text; the
// destructor finalises every cached statement before closing the connection.
class SqliteDatabase final : public Database {
  public:
    SqliteDatabase(sqlite3* db, std::string description)
        : db_(db), description_(std::move(description)) {}
    ~SqliteDatabase() override {
        for (auto& [text, statement] : statements_) {
            sqlite3_finalize(statement);
        }
        sqlite3_close(db_);
    }

    Dialect dialect() const override { return Dialect::Sqlite; }
    const std::string& description() const override { return description_; }

    // Reuses the cached statement, resetting it and clearing its bindings so no value from the
    // previous call remains. Parameters bind from index 1: integers as int64, strings copied with
    // SQLITE_TRANSIENT, anything else as NULL. Result columns come back as NULL, integer or text,
    // so any other column type is read through its text form.
    Result run(std::string_view sql, const std::vector<Value>& parameters) override {
        sqlite3_stmt* statement = prepared(sql);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            const Value& value = parameters[i];
            int rc = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&value)) {
                rc = sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* words = std::get_if<std::string>(&value)) {
                rc = sqlite3_bind_text(statement, index, words->data(),
                                       static_cast<int>(words->size()), SQLITE_TRANSIENT);
            } else {
                rc = sqlite3_bind_null(statement, index);
            }
            check(rc);
        }
        Result result;
        while (true) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                // Reset before throwing so the cached statement is not left part-way through its
                // rows.
                sqlite3_reset(statement);
                fail(rc);
            }
            const int columns = sqlite3_column_count(statement);
            Row row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL:
                        row.emplace_back(std::monostate{});
                        break;
                    case SQLITE_INTEGER:
                        row.emplace_back(
                            static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
                        break;
                    default: {
                        const auto* bytes =
                            reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        row.emplace_back(std::string(
                            bytes != nullptr ? bytes : "",
                            static_cast<std::size_t>(sqlite3_column_bytes(statement, c))));
                    }
                }
            }
            result.rows.push_back(std::move(row));
        }
        result.changed = sqlite3_changes(db_);
        // Resetting ends the statement so it holds no read on the database between calls.
        sqlite3_reset(statement);
        return result;
    }

    // sqlite3_exec runs several statements in one string; its error message is freed after being
    // copied into the exception.
    void script(const std::string& sql) override {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const std::string text = message != nullptr ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            throw DatabaseError(description_ + ": " + text, isUnreachable(rc));
        }
    }

    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here,
    // under the busy timeout, rather than at the first write.
    void begin() override { script("BEGIN IMMEDIATE"); }
    void commit() override { script("COMMIT"); }
    void rollback() noexcept override { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

  private:
    // Masks an extended result code to its primary code, so SQLITE_IOERR_READ counts as
    // SQLITE_IOERR. Errors reaching, locking or reading the file give true; an error in the SQL
    // itself gives false.
    static bool isUnreachable(int rc) {
        const int primary = rc & 0xFF;
        return primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_BUSY ||
               primary == SQLITE_LOCKED || primary == SQLITE_FULL || primary == SQLITE_READONLY ||
               primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_PERM;
    }

    // The parameter conversion runs only the first time a given text is prepared.
    sqlite3_stmt* prepared(std::string_view sql) {
        const std::string key(sql);
        const auto found = statements_.find(key);
        if (found != statements_.end()) {
            return found->second;
        }
        const std::string converted = sqliteParameters(sql);
        sqlite3_stmt* statement = nullptr;
        check(sqlite3_prepare_v2(db_, converted.c_str(), static_cast<int>(converted.size()),
                                 &statement, nullptr));
        statements_.emplace(key, statement);
        return statement;
    }

    void check(int rc) {
        if (rc != SQLITE_OK) {
            fail(rc);
        }
    }
    [[noreturn]] void fail(int rc) {
        throw DatabaseError(description_ + ": " + sqlite3_errmsg(db_), isUnreachable(rc));
    }

    sqlite3* db_;
    std::string description_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

}  // namespace

std::unique_ptr<Database> openSqlite(const std::string& path, OpenMode mode) {
    const std::string description = "the SQLite file " + path;
    // The file and the ones SQLite keeps beside it are at names the program
    // chose: a link, FIFO or device there is refused, never opened.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string name = path + suffix;
        if (const char* kind = strangeFileAt(name)) {
            throw DatabaseError(name + " is " + kind + ", not a regular file", true);
        }
    }
    // Without SQLITE_OPEN_CREATE below, SQLite cannot make the file itself, so a missing one is
    // made here first.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (mode == OpenMode::MustExist) {
            throw DatabaseError(description + " does not exist: run flowdeck-history sync first",
                                true);
        }
        // Made here, so that it is a regular file with the mode of every
        // file of ours whatever the umask; SQLite gives its side files the
        // same mode.
        platform::FileError error;
        const int fd = platform::openForAppending(path, error);
        if (fd < 0) {
            throw DatabaseError("The history database " + error.text(path), true);
        }
        ::fchmod(fd, platform::kFileMode);
        ::close(fd);
    }
    sqlite3* db = nullptr;
    // NOFOLLOW refuses a path that is a symbolic link; FULLMUTEX serialises use of the connection
    // across threads.
    const int rc = sqlite3_open_v2(
        path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can leave db null when it cannot allocate, hence the fallback to the
        // code's generic text.
        const std::string why = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw DatabaseError(description + " cannot be opened: " + why, true);
    }
    // A writer blocked by another's transaction retries for up to 60 seconds before SQLITE_BUSY is
    // returned.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    auto database = std::make_unique<SqliteDatabase>(db, description);
    // A file that is no database fails here, at the first read.
    database->script(
        "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
        "SELECT count(*) FROM sqlite_master");
    return database;
}

}  // namespace history
