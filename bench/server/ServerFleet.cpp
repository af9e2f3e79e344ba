/*
 * Start() brings up the shared databases first, then spawns every instance, and only then waits
 * for each one's port and, with Redis, its cluster line. Stop() takes things down in the opposite
 * order and deletes the data folder. A failed Start() leaves whatever it had already started in
 * the members, for Stop() or the destructor to clear away.
 */
#include "ServerFleet.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

// Three instances with `postgres` false still give true: more than one instance implies the shared
// database.
bool OnPostgres(const FleetPlan& plan) {
    return plan.postgres || plan.instances > 1;
}

}  // namespace

std::string StorageName(const FleetPlan& plan) {
    if (plan.instances > 1) return "PostgreSQL + Redis";
    return OnPostgres(plan) ? "PostgreSQL" : "SQLite";
}

ServerFleet::ServerFleet(std::filesystem::path dataFolder) : dataFolder_(std::move(dataFolder)) {}

ServerFleet::~ServerFleet() {
    Stop();
}

// Redis is looked for only once PostgreSQL is found or not needed, so the answer names the first
// thing missing.
std::string ServerFleet::Unavailable(const FleetPlan& plan) {
    std::string why;
    if (OnPostgres(plan)) why = clustertest::ThrowAwayPostgres::Unavailable();
    if (why.empty() && plan.instances > 1) why = clustertest::ThrowAwayRedis::Unavailable();
    return why;
}

ServerFleet::Outcome ServerFleet::Start(const FleetPlan& plan, std::string& error) {
    if (error = Unavailable(plan); !error.empty()) return Outcome::Unavailable;
    std::vector<std::string> shared;
    std::vector<std::string> environment;
    if (OnPostgres(plan)) {
        postgres_ = std::make_unique<clustertest::ThrowAwayPostgres>();
        if (!postgres_->Start(error)) {
            // `error` carries the cause out of the call and is then prefixed with what was being
            // started.
            error = "the throw-away PostgreSQL did not start: " + error;
            return Outcome::Unavailable;
        }
        // The password goes by libpq's environment, never on a command line.
        shared.push_back("--database=postgresql://tt@127.0.0.1:" +
                         std::to_string(postgres_->port()) + "/tt_test");
        environment.push_back("PGPASSWORD=" + postgres_->password());
    }
    if (plan.instances > 1) {
        redis_ = std::make_unique<clustertest::ThrowAwayRedis>();
        if (!redis_->Start(error)) {
            error = "the throw-away Redis did not start: " + error;
            return Outcome::Unavailable;
        }
        shared.push_back("--redis=" + redis_->address());
    }
    // All instances start at once: on PostgreSQL one migrates and the others wait for it.
    for (int i = 0; i < plan.instances; ++i) {
        std::filesystem::path data = dataFolder_ / ("instance-" + std::to_string(i + 1));
        std::vector<std::string> args = plan.serverArgs;
        // Port 0 lets the system choose a free port, so instances never collide; the number is
        // read back from the server's output below.
        args.insert(args.end(), {"--port", "0", "--data_dir", data.string()});
        args.insert(args.end(), shared.begin(), shared.end());
        // The constructor only spawns the process and does not wait for it to listen, which is
        // what lets the instances start side by side.
        servers_.push_back(std::make_unique<ServerProcess>(TT_SERVER_PROGRAM, args, environment));
    }
    // Ports are added in instance order, so `ports_[i]` belongs to `servers_[i]`. After a failure
    // the list is shorter than the servers', so port() is for use after Outcome::Up only. Each
    // wait has its own 30 s: three instances on Redis could take up to 180 s.
    for (int i = 0; i < plan.instances; ++i) {
        ServerProcess& server = *servers_[static_cast<size_t>(i)];
        const std::string name = "tt-server instance " + std::to_string(i + 1);
        int port = server.WaitForPort(30s);
        if (port == 0) {
            error = name + " did not start; it said:\n" + server.LastLines(10);
            return Outcome::Failed;
        }
        // The search covers output already kept, so it does not matter whether this line came
        // before or after the port.
        if (redis_ && !server.WaitForLine("cluster: instance ", 30s)) {
            error = name + " did not join the cluster on " + redis_->address() + "; it said:\n" +
                    server.LastLines(10);
            return Outcome::Failed;
        }
        ports_.push_back(port);
    }
    return Outcome::Up;
}

void ServerFleet::Stop() {
    // The instances first, while the databases they hold are still there.
    for (auto& server : servers_) server->Stop();
    if (redis_) redis_->Stop();
    if (postgres_) postgres_->Stop();
    // The destructor comes through here too, so a folder that cannot be deleted is passed over
    // instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dataFolder_, ignored);
}

}  // namespace bench
