#pragma once
// One connection to PostgreSQL through libpq. Every value reaches the server as
// a parameter of its statement ($1, $2, ...), never as part of the SQL text, so
// no value can change what a statement does. Results come back as text.
//
// The password of the address never appears in a log line or an error text:
// the connection shows its address redacted and scrubs what libpq says.
//
// Not thread-safe: one connection serves one thread at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/cluster/ServiceAddress.h"

struct pg_conn;
struct pg_result;

namespace cluster {

// A column's value or a parameter: nullopt is SQL NULL.
using PgValue = std::optional<std::string>;
using PgRow = std::vector<PgValue>;

struct PgResult {
    std::vector<PgRow> rows;
    std::int64_t affected = 0;  // rows the statement changed (or, for a SELECT, returned)
    std::string command;        // the server's command tag: "INSERT 0 1", "COMMIT", ...
    std::string error;          // "" on success
    std::string sqlstate;       // the server's five-character code of the error, when it sent one

    bool ok() const { return error.empty(); }
    // A serialization failure or a deadlock: the same work may succeed when run again.
    bool ShouldRetry() const { return sqlstate == "40001" || sqlstate == "40P01"; }
    static PgResult Failure(std::string error, std::string sqlstate = "");
};

class PgConnection {
  public:
    // How often Serializable() runs a transaction that keeps failing to serialize.
    static constexpr int kSerializableAttempts = 5;

    PgConnection() = default;
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Connects to a "postgresql://" (or "postgres://") address; false with `error`
    // (and a log line) when the address is refused or the server cannot be reached.
    bool Open(std::string_view address, std::string& error);
    void Close();
    // False before Open and once the server went away; Reopen() tries again.
    bool connected() const;
    bool Reopen(std::string& error);
    // The address as it may be shown.
    const std::string& address() const { return address_.redacted; }

    // Runs one statement with `params` as $1, $2, ... (a value may not hold a NUL
    // character, which PostgreSQL text cannot carry).
    PgResult Exec(std::string_view sql, const std::vector<PgValue>& params = {});
    // Runs several statements without parameters (a schema's migration) in one
    // round trip; the result is that of the last, or the first error.
    PgResult ExecScript(std::string_view sql);

    // Runs `body` inside BEGIN ISOLATION LEVEL SERIALIZABLE ... COMMIT and returns
    // its result. A failing result from `body` rolls the transaction back; one that
    // failed to serialize (or a COMMIT that did) runs the whole transaction again,
    // up to `attempts` times, so `body` must do all its reading inside. A body that
    // returns success after a statement failed gets a failure back: the server
    // rolled that transaction back instead of committing it.
    PgResult Serializable(const std::function<PgResult()>& body,
                          int attempts = kSerializableAttempts);

  private:
    std::string Scrubbed(std::string text) const;
    PgResult Failure(std::string error) const;
    PgResult Collect(pg_result* raw);

    pg_conn* conn_ = nullptr;
    ServiceAddress address_;
    std::string connectText_;  // the address as given, for Reopen
};

}  // namespace cluster
