/*
 * Runs SQL on one sqlite3 handle and copies the rows out as text before returning, so no prepared
 * statement stays open between calls. Run takes one statement with parameters; Script and the
 * transaction calls go through sqlite3_exec.
 */
#include "server/SqliteConnection.h"

#include <memory>

namespace server {

SqliteConnection::~SqliteConnection() {
    sqlite3_close(db_);
}

SqlRows SqliteConnection::Run(std::string_view sql, const std::vector<SqlParam>& params) {
    SqlRows out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
        out.error = sqlite3_errmsg(db_);
        return out;
    }
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> stmt(raw, sqlite3_finalize);
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string name = "$" + std::to_string(i + 1);
        const int index = sqlite3_bind_parameter_index(raw, name.c_str());
        if (index == 0) continue;  // not used by this statement
        // SQLITE_TRANSIENT makes SQLite keep its own copy of the text, so the binding does not
        // depend on params.
        if (const auto* number = std::get_if<std::int64_t>(&params[i]))
            sqlite3_bind_int64(raw, index, *number);
        else if (const auto* text = std::get_if<std::string>(&params[i]))
            sqlite3_bind_text(raw, index, text->data(), static_cast<int>(text->size()),
                              SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(raw, index);
    }
    const int columns = sqlite3_column_count(raw);
    int rc = 0;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        auto& row = out.rows.emplace_back();
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(raw, c) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
                continue;
            }
            // The order matters: sqlite3_column_text converts the value, and the byte count then
            // belongs to that text, so the integer 42 becomes "42" with size 2.
            const unsigned char* text = sqlite3_column_text(raw, c);
            const int size = sqlite3_column_bytes(raw, c);
            row.emplace_back(
                std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)));
        }
    }
    // Rows read before the failure stay in out, so a caller must look at error first.
    if (rc != SQLITE_DONE) {
        out.error = sqlite3_errmsg(db_);
        return out;
    }
    // A SELECT leaves SQLite's counter as it was, so this has meaning only after a statement that
    // changes rows.
    out.changes = sqlite3_changes64(db_);
    return out;
}

bool SqliteConnection::Script(std::string_view sql, std::string& error) {
    char* message = nullptr;
    const std::string text(sql);
    // Stops at the first statement that fails; a transaction the script opened may then still be
    // open, and the caller must roll it back.
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : "error";
    sqlite3_free(message);
    return false;
}

bool SqliteConnection::Begin() {
    return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteConnection::Commit() {
    return sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void SqliteConnection::Rollback() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace server
