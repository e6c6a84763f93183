#pragma once

// The valve history's database: a small interface over two back ends, an
// SQLite file on a bench and a plant's shared PostgreSQL server. Statements
// are written once, in the SQL both understand, with parameters $1, $2 ...;
// times are whole seconds since 1970 (UTC) and every number is 64-bit.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace history {

// A value bound to a parameter or read from a column: NULL, a whole number
// or a text.
using Value = std::variant<std::monostate, std::int64_t, std::string>;
using Row = std::vector<Value>;

bool isNull(const Value& value);
// The number in a column; throws DatabaseError for a NULL or a text.
std::int64_t integer(const Value& value);
std::optional<std::int64_t> optionalInteger(const Value& value);
// The text in a column; "" for NULL, the digits for a number.
std::string text(const Value& value);

// Why a statement failed. `unreachable` when the database could not be
// opened or the connection to it was lost: a caller says so and tries again
// later; anything else is a fault in the data or the program.
class DatabaseError : public std::runtime_error {
  public:
    explicit DatabaseError(const std::string& what, bool unreachable = false)
        : std::runtime_error(what), unreachable_(unreachable) {}
    bool unreachable() const { return unreachable_; }

  private:
    bool unreachable_;
};

enum class Dialect { Sqlite, Postgres };

struct Result {
    std::vector<Row> rows;
    std::int64_t changed = 0;  // rows inserted, updated or deleted
};

class Database {
  public:
    virtual ~Database() = default;
    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    virtual Dialect dialect() const = 0;
    // "the SQLite file /home/bench/.local/share/NVLLiquidValve/history.sqlite"
    virtual const std::string& description() const = 0;

    // Runs one statement; its prepared form is kept for the next call with
    // the same text. Throws DatabaseError.
    virtual Result run(std::string_view sql, const std::vector<Value>& parameters = {}) = 0;
    // Runs statements without parameters, separated by semicolons.
    virtual void script(const std::string& sql) = 0;

    // A transaction that writes: one writer at a time holds the database
    // from begin() on (SQLite: BEGIN IMMEDIATE; PostgreSQL: a transaction
    // lock every writer of the history takes), so what it reads after
    // begin() stays true until commit().
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
};

// Rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_) {
            db_.rollback();
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.commit();
        done_ = true;
    }

  private:
    Database& db_;
    bool done_ = false;
};

// Where the history is kept, from a --database URL or FLOWDECK_DATABASE:
// "postgresql://..." (or "postgres://...") is a libpq connection URI;
// "sqlite:PATH" or a plain path is an SQLite file.
struct DatabaseLocation {
    Dialect dialect = Dialect::Sqlite;
    std::string target;  // the file's path, or the URI as given
};

// The location, or why the text names none.
std::variant<DatabaseLocation, std::string> parseDatabaseUrl(const std::string& url);

// The bench's own file: NVLLiquidValve/history.sqlite in the data folder.
std::string defaultDatabasePath();

// The --database option when given, else FLOWDECK_DATABASE when set and not
// empty, else the bench's own file.
std::string chosenDatabaseUrl(const std::optional<std::string>& option);

enum class OpenMode {
    CreateIfMissing,  // sync: a missing SQLite file is made (0644)
    MustExist,        // queries: a missing SQLite file is an error
};

// Opens the database; throws DatabaseError (unreachable) with the reason.
// An SQLite file is only used when it is a regular file (never through a
// symbolic link, never a FIFO or device); a PostgreSQL server gets
// connect_timeout=10 unless the URI says otherwise.
std::unique_ptr<Database> openDatabase(const DatabaseLocation& location, OpenMode mode);

// The back ends, for the tests and benchmarks.
std::unique_ptr<Database> openSqlite(const std::string& path, OpenMode mode);
std::unique_ptr<Database> openPostgres(const std::string& uri);

}  // namespace history
