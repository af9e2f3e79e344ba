#pragma once
// The SQLite side of SqlConnection: one open sqlite3 handle, owned. Parameters
// are bound by their names "$1", "$2", ..., so a statement may use one twice or
// out of order.

#include <sqlite3.h>

#include "server/SqlConnection.h"

namespace server {

class SqliteConnection final : public SqlConnection {
  public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    SqlEngine engine() const override { return SqlEngine::SQLite; }
    std::string_view ForUpdate() const override { return ""; }
    SqlRows Run(std::string_view sql, const std::vector<SqlParam>& params) override;
    bool Script(std::string_view sql, std::string& error) override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    // One writer at a time and a busy timeout: a transaction never fails to serialize.
    bool RetryWanted() const override { return false; }

  private:
    sqlite3* db_;
};

}  // namespace server
