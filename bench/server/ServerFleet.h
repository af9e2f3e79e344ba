#pragma once
// The tt-server instances of one bench run and what they stand on: one instance
// on its own SQLite file (as a single server runs today), one on a throw-away
// PostgreSQL, or several sharing a throw-away PostgreSQL and a throw-away Redis
// (the cluster settings "database" and "redis"). Each instance is a child on
// loopback with its own port and data folder; all of it is stopped and removed
// when the fleet goes.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ServerProcess.h"
#include "cluster/ThrowAwayPostgres.h"
#include "cluster/ThrowAwayRedis.h"

namespace bench {

struct FleetPlan {
    int instances = 1;
    bool postgres = false;  // implied by more than one instance
    // Arguments every instance gets besides its port, data folder, database and Redis.
    std::vector<std::string> serverArgs;
};

// "SQLite", "PostgreSQL", "PostgreSQL + Redis"
std::string StorageName(const FleetPlan& plan);

class ServerFleet {
  public:
    enum class Outcome { Up, Unavailable, Failed };

    // `dataFolder` holds each instance's folder; removed with the fleet.
    explicit ServerFleet(std::filesystem::path dataFolder);
    ~ServerFleet();
    ServerFleet(const ServerFleet&) = delete;
    ServerFleet& operator=(const ServerFleet&) = delete;

    // Why this machine cannot run the plan ("" when it can): PostgreSQL or Redis missing.
    static std::string Unavailable(const FleetPlan& plan);

    // Starts what the plan needs and waits until every instance listens (and, on
    // Redis, has joined the cluster). Unavailable: the machine lacks PostgreSQL
    // or Redis, or cannot start them; Failed: an instance did not come up. Either
    // way `error` says what happened in words.
    Outcome Start(const FleetPlan& plan, std::string& error);
    void Stop();

    int instances() const { return static_cast<int>(servers_.size()); }
    int port(int instance) const { return ports_[static_cast<size_t>(instance)]; }
    ServerProcess& server(int instance) { return *servers_[static_cast<size_t>(instance)]; }

  private:
    std::filesystem::path dataFolder_;
    std::unique_ptr<clustertest::ThrowAwayPostgres> postgres_;
    std::unique_ptr<clustertest::ThrowAwayRedis> redis_;
    std::vector<std::unique_ptr<ServerProcess>> servers_;
    std::vector<int> ports_;
};

}  // namespace bench
