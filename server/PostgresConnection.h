#pragma once
// The PostgreSQL side of SqlConnection, over cluster::PgConnection: values
// travel as text parameters; a transaction is read committed and locks the
// rows it will change (SELECT ... FOR UPDATE), so two instances changing one
// account take turns; a deadlock, a serialization failure or a unique key taken
// meanwhile asks for the whole transaction to run again. A connection that went away is opened
// again before the next statement or transaction.

#include "server/SqlConnection.h"
#include "server/cluster/PgConnection.h"

namespace server {

class PostgresConnection final : public SqlConnection {
  public:
    // False with `error` when the address is refused or the server cannot be reached.
    bool Open(std::string_view address, std::string& error);

    SqlEngine engine() const override { return SqlEngine::PostgreSQL; }
    std::string_view ForUpdate() const override { return " FOR UPDATE"; }
    SqlRows Run(std::string_view sql, const std::vector<SqlParam>& params) override;
    bool Script(std::string_view sql, std::string& error) override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    bool RetryWanted() const override { return retry_; }

    const std::string& address() const { return pg_.address(); }

  private:
    bool EnsureConnected();
    void Note(const cluster::PgResult& result);

    cluster::PgConnection pg_;
    bool inTransaction_ = false;
    bool retry_ = false;
};

}  // namespace server
