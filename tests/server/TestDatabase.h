#pragma once
// The two engines the storage tests run on. A test of SQLite opens ":memory:";
// a test of PostgreSQL gets a fresh database of its own on the one throw-away
// PostgreSQL of this test binary's run, started at its first use and stopped
// when the run ends. Without PostgreSQL on the machine those tests skip.
//
//   class BankOnEachEngine : public servertest::OnEachEngine {};
//   TEST_P(BankOnEachEngine, ...) { server::Storage s; ASSERT_TRUE(s.Open(database())); }
//   TT_ON_EACH_ENGINE(BankOnEachEngine);
//
// A test of the in-process server (TestServer, MatchTable) gives it ServerOn()
// as its settings; a test of the program passes database() as --database.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/Json.h"
#include "server/SqlConnection.h"

namespace clustertest {
class ThrowAwayPostgres;
}

namespace servertest {

// A fresh database of `engine` for one test; "" with `skip` (no PostgreSQL
// here) or `error` (it would not start) set.
std::string FreshDatabase(server::SqlEngine engine, std::string& skip, std::string& error);

// The run's one PostgreSQL (nullptr with `skip` or `error` set), for a test
// that stops and starts it; it must leave it running.
clustertest::ThrowAwayPostgres* SharedPostgres(std::string& skip, std::string& error);

// The suffix of a parameterised test's name.
std::string EngineName(const testing::TestParamInfo<server::SqlEngine>& info);

class OnEachEngine : public testing::TestWithParam<server::SqlEngine> {
  protected:
    void SetUp() override {
        std::string skip, error;
        database_ = FreshDatabase(GetParam(), skip, error);
        if (!skip.empty()) GTEST_SKIP() << skip;
        ASSERT_TRUE(error.empty()) << error;
    }
    // What Storage::Open takes.
    const std::string& database() const { return database_; }
    bool postgres() const { return GetParam() == server::SqlEngine::PostgreSQL; }

    // The settings of an in-process server on this engine, `extra` over them.
    // SQLite adds nothing: the server keeps its file in its own data folder,
    // as by default. PostgreSQL names database() the first time and a fresh
    // database each time after, so that servers a test makes one after another
    // never share their books.
    engine::Json ServerOn(engine::Json extra = engine::Json::object()) {
        if (!postgres()) return extra;
        std::string skip, error;
        extra["database"] = servedOnce_ ? FreshDatabase(GetParam(), skip, error) : database_;
        EXPECT_TRUE(error.empty()) << error;
        servedOnce_ = true;
        return extra;
    }

  private:
    std::string database_;
    bool servedOnce_ = false;
};

}  // namespace servertest

namespace server {
// How the test names show the engine.
inline void PrintTo(SqlEngine engine, std::ostream* out) {
    *out << (engine == SqlEngine::PostgreSQL ? "PostgreSQL" : "SQLite");
}
}  // namespace server

#define TT_ON_EACH_ENGINE(Suite)                                                                   \
    INSTANTIATE_TEST_SUITE_P(                                                                      \
        Engines, Suite, testing::Values(server::SqlEngine::SQLite, server::SqlEngine::PostgreSQL), \
        servertest::EngineName)
