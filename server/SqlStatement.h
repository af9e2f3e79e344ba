#pragma once
// One statement on a SqlConnection: bind by number (from 1, written $1, $2, ...
// in the text), step through the rows, read columns. The statement runs at the
// first Step() or Run(). Not thread-safe: the Storage lock guards its use.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/SqlConnection.h"

namespace server {

class SqlStatement {
  public:
    SqlStatement(SqlConnection* db, std::string_view sql);
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return result_.error.empty(); }
    const std::string& error() const { return result_.error; }

    SqlStatement& Bind(int index, std::int64_t value);
    SqlStatement& Bind(int index, std::string_view value);
    SqlStatement& BindNull(int index);

    // True while a row is available; false at the end or on an error (see error()).
    bool Step();
    // Runs to the end; false on an error.
    bool Run();
    // The rows the statement changed (after Run or Step).
    std::int64_t changes() const { return result_.changes; }

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

  private:
    void Execute();
    const SqlValue& At(int column) const;

    SqlConnection* db_;
    std::string sql_;
    std::vector<SqlParam> params_;
    SqlRows result_;
    bool ran_ = false;
    size_t next_ = 0;  // the row after the current one
};

}  // namespace server
