/*
 * Gives storage tests their databases: an in-memory one for SQLite, a newly created one for
 * PostgreSQL on a server shared by the run. A googletest environment holds that server, starts it
 * under a lock when first asked and drops it in TearDown. Reasons to skip and errors come back in
 * separate strings, so a caller can tell an unavailable PostgreSQL from a broken one.
 */
#include "TestDatabase.h"

#include <memory>
#include <mutex>

#include "cluster/ThrowAwayPostgres.h"
#include "server/cluster/PgConnection.h"

namespace servertest {
namespace {

// The run's one PostgreSQL: made at the first test that asks, gone at the end.
class PostgresEnvironment : public testing::Environment {
  public:
    clustertest::ThrowAwayPostgres* Get(std::string& error) {
        std::lock_guard lock(mutex_);
        // The error of a failed start is kept, so later tests get it at once instead of trying to
        // start again.
        if (!postgres_ && error_.empty()) {
            postgres_ = std::make_unique<clustertest::ThrowAwayPostgres>();
            if (!postgres_->Start(error_)) postgres_.reset();
        }
        error = error_;
        return postgres_.get();
    }
    void TearDown() override {
        std::lock_guard lock(mutex_);
        postgres_.reset();
    }

  private:
    std::mutex mutex_;
    std::unique_ptr<clustertest::ThrowAwayPostgres> postgres_;
    std::string error_;
};

// Googletest owns and deletes the environment; this pointer only borrows it.
PostgresEnvironment* const kPostgres =
    static_cast<PostgresEnvironment*>(testing::AddGlobalTestEnvironment(new PostgresEnvironment));

}  // namespace

clustertest::ThrowAwayPostgres* SharedPostgres(std::string& skip, std::string& error) {
    if (std::string why = clustertest::ThrowAwayPostgres::Unavailable(); !why.empty()) {
        skip = why;
        return nullptr;
    }
    return kPostgres->Get(error);
}

std::string FreshDatabase(server::SqlEngine engine, std::string& skip, std::string& error) {
    if (engine == server::SqlEngine::SQLite) return ":memory:";
    clustertest::ThrowAwayPostgres* postgres = SharedPostgres(skip, error);
    if (!postgres) return "";
    // Counts on across the tests of the run, giving tt_case_1, tt_case_2 and so on.
    static int made = 0;
    const std::string name = "tt_case_" + std::to_string(++made);
    cluster::PgConnection admin;
    if (!admin.Open(postgres->address(), error)) return "";
    // A name of our own making: CREATE DATABASE takes no parameters.
    cluster::PgResult created = admin.Exec("CREATE DATABASE " + name);
    if (!created.ok()) {
        error = created.error;
        return "";
    }
    return "postgresql://tt:" + postgres->password() +
           "@127.0.0.1:" + std::to_string(postgres->port()) + "/" + name;
}

std::string EngineName(const testing::TestParamInfo<server::SqlEngine>& info) {
    return info.param == server::SqlEngine::PostgreSQL ? "PostgreSQL" : "SQLite";
}

}  // namespace servertest
