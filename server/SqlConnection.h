#pragma once
// One connection to the server's database, whichever engine holds it: SQLite
// (a file, the default) or PostgreSQL (shared by several instances). Callers
// write each statement once, in the SQL both engines understand, with numbered
// parameters ($1, $2, ...); every value travels as a parameter, never in the
// text. Where the engines differ (the schema's identity columns, how a
// transaction keeps others away) the connection knows its own dialect.
//
// Not thread-safe: Storage hands it out under its lock.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace server {

enum class SqlEngine { SQLite, PostgreSQL };

// A parameter: NULL, a whole number or a text.
using SqlParam = std::variant<std::monostate, std::int64_t, std::string>;
// A column's value as text; nullopt is NULL.
using SqlValue = std::optional<std::string>;

struct SqlRows {
    std::vector<std::vector<SqlValue>> rows;
    std::int64_t changes = 0;  // rows an INSERT, UPDATE or DELETE changed
    std::string error;         // "" on success
};

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;
    virtual SqlEngine engine() const = 0;

    // One statement; its rows, or the error.
    virtual SqlRows Run(std::string_view sql, const std::vector<SqlParam>& params) = 0;
    // Statements without parameters or results (a migration); false with `error`.
    virtual bool Script(std::string_view sql, std::string& error) = 0;

    // What follows a SELECT of the rows a transaction is about to change, so
    // that a concurrent transaction on the same rows waits for this one: " FOR
    // UPDATE" on PostgreSQL; nothing on SQLite, where a transaction holds the
    // database's one write lock from its start.
    virtual std::string_view ForUpdate() const = 0;

    // A transaction: on SQLite one writer at a time (BEGIN IMMEDIATE), on
    // PostgreSQL read committed with row locks (ForUpdate). After a failure,
    // RetryWanted() says whether the same work may succeed when run again: a
    // deadlock, a serialization failure, or a unique key another transaction
    // took meanwhile (run again, the work finds that row).
    virtual bool Begin() = 0;
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool RetryWanted() const = 0;
};

}  // namespace server
