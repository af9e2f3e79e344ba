#include "server/PostgresConnection.h"

#include "engine/Log.h"

namespace server {

bool PostgresConnection::Open(std::string_view address, std::string& error) {
    return pg_.Open(address, error);
}

bool PostgresConnection::EnsureConnected() {
    if (pg_.connected()) return true;
    // Inside a transaction the work so far is gone with the connection: the
    // transaction fails, and the next one finds the connection open again.
    if (inTransaction_) return false;
    std::string error;
    return pg_.Reopen(error);
}

void PostgresConnection::Note(const cluster::PgResult& result) {
    if (!result.ok() && (result.ShouldRetry() || result.sqlstate == "23505")) retry_ = true;
}

SqlRows PostgresConnection::Run(std::string_view sql, const std::vector<SqlParam>& params) {
    SqlRows out;
    if (!EnsureConnected()) {
        out.error = "not connected to PostgreSQL " + pg_.address();
        return out;
    }
    std::vector<cluster::PgValue> values;
    values.reserve(params.size());
    for (const SqlParam& param : params) {
        if (const auto* number = std::get_if<std::int64_t>(&param))
            values.emplace_back(std::to_string(*number));
        else if (const auto* text = std::get_if<std::string>(&param))
            values.emplace_back(*text);
        else
            values.emplace_back(std::nullopt);
    }
    cluster::PgResult result = pg_.Exec(sql, values);
    Note(result);
    out.error = result.error;
    if (!out.error.empty() && !result.sqlstate.empty()) out.error += " (" + result.sqlstate + ")";
    out.rows = std::move(result.rows);
    // A SELECT's count is the rows it returned; only a change counts as changes.
    if (result.command.rfind("SELECT", 0) != 0) out.changes = result.affected;
    return out;
}

bool PostgresConnection::Script(std::string_view sql, std::string& error) {
    if (!EnsureConnected()) {
        error = "not connected to PostgreSQL " + pg_.address();
        return false;
    }
    cluster::PgResult result = pg_.ExecScript(sql);
    Note(result);
    if (result.ok()) return true;
    error = result.error;
    return false;
}

bool PostgresConnection::Begin() {
    retry_ = false;
    if (!EnsureConnected()) return false;
    cluster::PgResult begin = pg_.Exec("BEGIN ISOLATION LEVEL READ COMMITTED");
    inTransaction_ = begin.ok();
    if (!begin.ok()) engine::log::Error("storage: cannot begin: " + begin.error);
    return inTransaction_;
}

bool PostgresConnection::Commit() {
    cluster::PgResult commit = pg_.Exec("COMMIT");
    Note(commit);
    inTransaction_ = false;
    // A transaction in which a statement failed ends with "ROLLBACK" even when COMMIT is asked.
    return commit.ok() && commit.command == "COMMIT";
}

void PostgresConnection::Rollback() {
    if (pg_.connected()) pg_.Exec("ROLLBACK");
    inTransaction_ = false;
}

}  // namespace server
