#pragma once
// One prepared SQLite statement: bind by position (from 1), step, read columns.
// Finalised when destroyed. Not thread-safe: the Storage lock guards its use.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class SqlStatement {
  public:
    SqlStatement(sqlite3* db, std::string_view sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    const std::string& error() const { return error_; }

    SqlStatement& Bind(int index, std::int64_t value);
    SqlStatement& Bind(int index, std::string_view value);
    SqlStatement& BindNull(int index);

    // True while a row is available; false at the end or on an error (see error()).
    bool Step();
    // Runs to the end; false on an error.
    bool Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

}  // namespace server
