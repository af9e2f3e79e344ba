/*
 * Wraps a libpq connection so that each outcome of a statement, good or bad, comes back as a
 * PgResult. Open checks and keeps the address, and Reopen does the connecting, at first and again
 * later. Exec and ExecScript send the SQL and hand libpq's raw result to Collect, which copies it
 * out and frees it. Serializable builds on Exec: it wraps the caller's work in a transaction and
 * uses the SQLSTATE that Collect kept to decide on another run.
 */
#include "server/cluster/PgConnection.h"

#include <libpq-fe.h>

#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include "engine/Log.h"

namespace cluster {
namespace {

constexpr std::array<std::string_view, 2> kSchemes = {"postgresql://", "postgres://"};

// libpq's texts end with a newline and may span lines; a log line or an error is one line.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    // Only inner newlines are left by now: "a\nb\n" has become "a\nb" and turns into "a b".
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

// libpq gives null for a field the error does not have, and a std::string must not be built from
// null.
std::string Field(const PGresult* result, int field) {
    const char* value = PQresultErrorField(result, field);
    return value ? value : "";
}

// `self` is the connection that Reopen registered. The pointer stays good because the class cannot
// be copied and its destructor closes the libpq connection.
void LogNotice(void* self, const char* message) {
    const auto* connection = static_cast<const PgConnection*>(self);
    engine::log::Info("PostgreSQL " + connection->address() + ": " + OneLine(message));
}

// A short wait before running a transaction again, longer each time and a little
// random, so that two instances that collided do not collide again in step.
void WaitBeforeAttempt(int attempt) {
    // One generator for each thread, so that threads need no lock here. Attempt 2 waits 10 to 15
    // ms, attempt 5 waits 25 to 30 ms.
    thread_local std::minstd_rand random{std::random_device{}()};
    std::uniform_int_distribution<int> jitter(0, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * attempt + jitter(random)));
}

}  // namespace

// `error` must not be empty, since ok() takes an empty text for success.
PgResult PgResult::Failure(std::string error, std::string sqlstate) {
    PgResult result;
    result.error = std::move(error);
    result.sqlstate = std::move(sqlstate);
    return result;
}

PgConnection::~PgConnection() {
    Close();
}

// Clearing the pointer makes a second Close harmless, which counts because Open, Reopen and the
// destructor all call it.
void PgConnection::Close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
}

// PQstatus tells what libpq last noticed and asks the server nothing, so a dead server shows only
// after a call has failed.
bool PgConnection::connected() const {
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

std::string PgConnection::Scrubbed(std::string text) const {
    return WithoutSecrets(OneLine(std::move(text)), address_.secrets);
}

PgResult PgConnection::Failure(std::string error) const {
    return PgResult::Failure(Scrubbed(std::move(error)));
}

// An open connection is closed even when the new address is then refused. `address_` is filled
// before Reopen, whose messages need its redacted form and its secrets.
bool PgConnection::Open(std::string_view address, std::string& error) {
    Close();
    address_ = ReadServiceAddress(address, kSchemes);
    if (!address_.problem.empty()) {
        error = "PostgreSQL address refused: " + address_.problem;
        engine::log::Warning(error);
        return false;
    }
    connectText_ = address;
    return Reopen(error);
}

bool PgConnection::Reopen(std::string& error) {
    Close();
    if (connectText_.empty()) {
        error = "PostgreSQL: no address";
        return false;
    }
    // The address comes last, so that what it says itself wins over these defaults.
    const char* keywords[] = {"connect_timeout", "fallback_application_name", "dbname", nullptr};
    const char* values[] = {"10", "tt-server", connectText_.c_str(), nullptr};
    // The final 1 lets libpq expand the whole address given as "dbname"; among repeated settings
    // the later one wins.
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (!conn_) {
        error = "PostgreSQL " + address_.redacted + ": out of memory";
        return false;
    }
    // A failed attempt still yields a connection object, which holds the message: the text is read
    // first, and Close frees the object after.
    if (PQstatus(conn_) != CONNECTION_OK) {
        error = "PostgreSQL " + address_.redacted + ": " + Scrubbed(PQerrorMessage(conn_));
        engine::log::Warning(error);
        Close();
        return false;
    }
    PQsetNoticeProcessor(conn_, LogNotice, this);
    return true;
}

// Takes a single statement, as PQexecParams does. Problems found before sending come back as a
// failure without an SQLSTATE, so ShouldRetry() is false for them.
PgResult PgConnection::Exec(std::string_view sql, const std::vector<PgValue>& params) {
    if (!connected()) return Failure("not connected to PostgreSQL " + address_.redacted);
    const std::string text(sql);
    // libpq reads the text as a C string and would stop at the first NUL, running a shortened
    // statement.
    if (text.find('\0') != std::string::npos) return Failure("the statement holds a NUL character");
    std::vector<const char*> values;
    values.reserve(params.size());
    for (size_t i = 0; i < params.size(); ++i) {
        if (params[i] && params[i]->find('\0') != std::string::npos) {
            return Failure("parameter $" + std::to_string(i + 1) + " holds a NUL character");
        }
        // A null pointer is SQL NULL, while an empty string stays an empty value. The pointers
        // borrow from `params`, which outlives the call.
        values.push_back(params[i] ? params[i]->c_str() : nullptr);
    }
    // No parameter types are given, so the server infers them from the statement; the last 0 asks
    // for results as text.
    PGresult* raw = PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), nullptr, nullptr, 0);
    return Collect(raw);
}

// PQexec runs statements sent together as one transaction, unless the text holds its own BEGIN or
// COMMIT, so an error undoes the earlier ones too.
PgResult PgConnection::ExecScript(std::string_view sql) {
    if (!connected()) return Failure("not connected to PostgreSQL " + address_.redacted);
    const std::string text(sql);
    if (text.find('\0') != std::string::npos) return Failure("the statement holds a NUL character");
    return Collect(PQexec(conn_, text.c_str()));
}

PgResult PgConnection::Collect(PGresult* raw) {
    if (!raw) return Failure("PostgreSQL " + address_.redacted + ": " + PQerrorMessage(conn_));
    // Owns the raw result from here on, so that each return below frees it.
    std::unique_ptr<PGresult, decltype(&PQclear)> result(raw, PQclear);

    const ExecStatusType status = PQresultStatus(raw);
    // An empty statement counts as success, with no rows.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        std::string message = Field(raw, PG_DIAG_MESSAGE_PRIMARY);
        // An error raised by libpq itself may lack the primary field, so the wider texts are tried
        // in turn.
        if (message.empty()) message = PQresultErrorMessage(raw);
        if (message.empty()) message = PQerrorMessage(conn_);
        PgResult failure = Failure(std::move(message));
        failure.sqlstate = Field(raw, PG_DIAG_SQLSTATE);
        return failure;
    }
    PgResult out;
    out.command = PQcmdStatus(raw);
    const char* affected = PQcmdTuples(raw);
    // The count is "" for commands such as BEGIN, on which std::stoll would throw.
    if (affected && *affected) out.affected = std::stoll(affected);
    const int rows = PQntuples(raw);
    const int columns = PQnfields(raw);
    out.rows.reserve(static_cast<size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        PgRow& row = out.rows.emplace_back();
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // PQgetvalue returns an empty string for NULL as well, so NULL has to be asked for
            // separately.
            if (PQgetisnull(raw, r, c)) {
                row.emplace_back(std::nullopt);
            } else {
                row.emplace_back(std::string(PQgetvalue(raw, r, c),
                                             static_cast<size_t>(PQgetlength(raw, r, c))));
            }
        }
    }
    return out;
}

// Only a serialization failure or a deadlock leads to another run; other failures return at once.
// After the last attempt its failure is returned. As `body` may run several times, effects outside
// the database may be repeated too.
PgResult PgConnection::Serializable(const std::function<PgResult()>& body, int attempts) {
    // BEGIN inside an open transaction merely warns, and the COMMIT below would then end the
    // caller's own transaction.
    if (connected() && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
        return Failure("a transaction is already open on this connection");
    }
    PgResult result;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        if (attempt > 1) WaitBeforeAttempt(attempt);
        PgResult begin = Exec("BEGIN ISOLATION LEVEL SERIALIZABLE");
        if (!begin.ok()) return begin;
        result = body();
        if (result.ok()) {
            PgResult commit = Exec("COMMIT");
            // The command tag is what tells: COMMIT of a failed transaction succeeds as a
            // statement but answers "ROLLBACK". The failure made for that has no SQLSTATE, so it
            // is not retried.
            if (commit.ok() && commit.command == "COMMIT") return result;
            // A transaction that had failed ends with "ROLLBACK" even when COMMIT is asked.
            result = commit.ok() ? Failure(
                                       "a statement of the transaction failed, so it was "
                                       "rolled back")
                                 : commit;
        } else if (connected()) {
            // The outcome is ignored, so that the caller gets the error of `body` and not that of
            // the rollback.
            Exec("ROLLBACK");
        }
        if (!result.ShouldRetry()) return result;
    }
    return result;
}

}  // namespace cluster
