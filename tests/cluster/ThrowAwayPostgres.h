#pragma once
// A PostgreSQL server of a test's own: a new cluster (initdb) in a fresh folder,
// the server on a free loopback port with fsync off, one database "tt_test", and
// the address to it with a password ("postgresql://tt:<password>@127.0.0.1:<port>/tt_test";
// connections over TCP need the password, those over the socket folder do not).
// Stopped (fast shutdown, then SIGKILL) and removed when the object goes.
//
// PostgreSQL refuses to run as root: under root, initdb and the server run as the
// "postgres" user (or "nobody"), who owns the folder.
//
//   ThrowAwayPostgres postgres;
//   if (std::string why = ThrowAwayPostgres::Unavailable(); !why.empty()) GTEST_SKIP() << why;
//   ASSERT_TRUE(postgres.Start(error)) << error;

#include <memory>
#include <string>

#include "cluster/ServerChild.h"

namespace clustertest {

class ThrowAwayPostgres {
  public:
    ThrowAwayPostgres();
    ~ThrowAwayPostgres();
    ThrowAwayPostgres(const ThrowAwayPostgres&) = delete;
    ThrowAwayPostgres& operator=(const ThrowAwayPostgres&) = delete;

    // Why this machine cannot run one ("" when it can).
    static std::string Unavailable();

    // false with `error` (what the programs said) when it does not come up.
    bool Start(std::string& error);
    // Fast shutdown: open connections are ended. Start() brings it back on its port.
    void Stop();

    const std::string& address() const { return address_; }
    const std::string& password() const { return password_; }
    int port() const { return port_; }

  private:
    bool InitializeCluster(std::string& error);
    bool CreateDatabase(std::string& error);
    // The program run as the user that owns the cluster.
    std::vector<std::string> AsOwner(const std::string& program) const;
    std::string SocketConnection(const std::string& database) const;

    ThrowAwayFolder folder_;
    nettest::ChildProcess server_;
    std::string bin_;
    std::string password_;
    std::string address_;
    int port_ = 0;
    bool initialized_ = false;
};

}  // namespace clustertest
