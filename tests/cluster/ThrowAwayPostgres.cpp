/*
 * Runs a private PostgreSQL server as a child process. The constructor looks up the server
 * programs; Start makes the cluster on its first call, launches postgres, polls it through the
 * Unix socket and then makes sure the test database exists. Port, password and the initialized
 * flag outlive Stop, which is what turns a later Start into a restart on the same data. Under
 * root, both programs are launched through setpriv as another user, so the files they need change
 * owner before initdb runs.
 */
#include "cluster/ThrowAwayPostgres.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <regex>

namespace clustertest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The bin folder of the highest PostgreSQL version installed the Debian way
// (/usr/lib/postgresql/<version>/bin); "" when there is none.
std::string ServerBinaries() {
    // With an error_code, a missing folder gives an empty loop instead of an exception, and the
    // result stays "".
    std::error_code ec;
    std::string best;
    int bestVersion = -1;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string version = entry.path().filename().string();
        if (!std::regex_match(version, std::regex("[0-9]+(\\.[0-9]+)?"))) continue;
        const fs::path bin = entry.path() / "bin";
        if (access((bin / "postgres").c_str(), X_OK) != 0) continue;
        if (access((bin / "initdb").c_str(), X_OK) != 0) continue;
        // Compared as numbers, since as text "9" would beat "16". stoi stops at the dot, so "9.6"
        // counts as 9.
        if (std::stoi(version) > bestVersion) {
            bestVersion = std::stoi(version);
            best = bin.string();
        }
    }
    return best;
}

// Under root: the unprivileged user the cluster belongs to.
const passwd* ClusterOwner() {
    // getpwnam returns a pointer to static storage that a later lookup may overwrite, so use the
    // result at once and don't keep it.
    if (const passwd* user = getpwnam("postgres")) return user;
    return getpwnam("nobody");
}

std::string Setpriv() {
    return FindProgram("setpriv", {"/usr/bin/setpriv", "/bin/setpriv"});
}

// Under root, hands `path` to the cluster's owner; false when that fails.
bool GiveToOwner(const fs::path& path) {
    // Without root, the files already belong to the user who will run the server.
    if (getuid() != 0) return true;
    const passwd* owner = ClusterOwner();
    return owner && chown(path.c_str(), owner->pw_uid, owner->pw_gid) == 0;
}

}  // namespace

ThrowAwayPostgres::ThrowAwayPostgres() : folder_("pg"), bin_(ServerBinaries()) {}

ThrowAwayPostgres::~ThrowAwayPostgres() {
    Stop();
}

std::string ThrowAwayPostgres::Unavailable() {
    if (ServerBinaries().empty()) {
        return "PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin/postgres)";
    }
    if (getuid() == 0 && !ClusterOwner()) {
        return "running as root, and neither a \"postgres\" nor a \"nobody\" user exists";
    }
    if (getuid() == 0 && Setpriv().empty()) return "running as root, and setpriv is missing";
    return "";
}

// Returns the start of a command line: callers append the program's own arguments, then pass
// element 0 as the program and the rest as its arguments.
std::vector<std::string> ThrowAwayPostgres::AsOwner(const std::string& program) const {
    if (getuid() != 0) return {program};
    // setpriv changes user and then becomes the program, so the child's pid is the
    // server's own and signals reach it directly.
    const passwd* owner = ClusterOwner();
    // Clearing the groups drops root's supplementary ones, which a change of uid and gid alone
    // would leave. The "--" keeps setpriv from reading the program's options as its own.
    return {Setpriv(),
            "--reuid=" + std::to_string(owner->pw_uid),
            "--regid=" + std::to_string(owner->pw_gid),
            "--clear-groups",
            "--",
            program};
}

// libpq takes a host that begins with a slash as a socket folder; the port then selects the socket
// file inside it.
std::string ThrowAwayPostgres::SocketConnection(const std::string& database) const {
    return "host=" + (folder_.path() / "socket").string() + " port=" + std::to_string(port_) +
           " user=tt dbname=" + database + " connect_timeout=5";
}

bool ThrowAwayPostgres::InitializeCluster(std::string& error) {
    password_ = RandomHex(16);
    const fs::path passwordFile = folder_.path() / "password";
    // The temporary stream closes at the end of this statement, so the password is on file before
    // initdb reads it.
    std::ofstream(passwordFile) << password_ << "\n";
    fs::create_directories(folder_.path() / "socket");
    // chown does not descend into folders, hence the list. The data folder is absent from it
    // because initdb creates it, already as the owner, which requires owning the parent.
    for (const fs::path& path : {folder_.path(), passwordFile, folder_.path() / "socket"}) {
        if (!GiveToOwner(path)) {
            error = "cannot give " + path.string() + " to the cluster's owner";
            return false;
        }
    }

    std::vector<std::string> command = AsOwner(bin_ + "/initdb");
    command.insert(command.end(),
                   {"-D", (folder_.path() / "data").string(), "-U", "tt",
                    "--pwfile=" + passwordFile.string(), "--auth-local=trust",
                    "--auth-host=scram-sha-256", "-E", "UTF8", "--no-locale", "--no-sync"});
    nettest::ChildProcess initdb;
    if (!initdb.Start(command[0], {command.begin() + 1, command.end()})) {
        error = "cannot start " + command[0];
        return false;
    }
    if (initdb.Wait(120s) != 0) {
        error = "initdb failed:\n" + initdb.output();
        return false;
    }
    return true;
}

bool ThrowAwayPostgres::Start(std::string& error) {
    if (bin_.empty()) {
        error = Unavailable();
        return false;
    }
    // Done once per object: after a Stop, the existing data and password are used again.
    if (!initialized_) {
        if (!InitializeCluster(error)) return false;
        initialized_ = true;
    }
    // A port free a moment ago may be taken by the time the server binds it: then
    // it ends saying so, and another port is tried.
    const bool keepPort = port_ != 0;
    // The first Start finds port_ at 0 and draws a new port for each try. A restart keeps its
    // port, so addresses given out earlier stay valid, and it gives up at the first failure.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!keepPort) port_ = nettest::FreeLoopbackPort();
        std::vector<std::string> command = AsOwner(bin_ + "/postgres");
        command.insert(
            command.end(),
            {"-D", (folder_.path() / "data").string(), "-p", std::to_string(port_), "-k",
             (folder_.path() / "socket").string(), "-c", "listen_addresses=127.0.0.1", "-c",
             "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off",
             // Only what stops it reaches the log: the tests' own failing statements would
             // fill it otherwise.
             "-c", "log_min_messages=fatal", "-c", "log_min_error_statement=panic"});
        if (!server_.Start(command[0], {command.begin() + 1, command.end()})) {
            error = "cannot start " + command[0];
            return false;
        }
        // Probes "postgres", which initdb creates, because tt_test may not exist yet.
        const std::string probe = SocketConnection("postgres");
        const bool up = WaitUntilReady(
            server_, [&] { return PQping(probe.c_str()) == PQPING_OK; }, 60s);
        if (up) {
            address_ =
                "postgresql://tt:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/tt_test";
            return CreateDatabase(error);
        }
        server_.Drain();
        const std::string said = server_.output();
        StopChild(server_, SIGKILL, 5s);
        // Another try makes sense only for a taken port. PostgreSQL logs this message as FATAL, so
        // it passes the log_min_messages setting above.
        if (keepPort || said.find("could not create any TCP/IP sockets") == std::string::npos) {
            error = "postgres did not come up:\n" + said;
            return false;
        }
    }
    error = "postgres found no free port";
    return false;
}

bool ThrowAwayPostgres::CreateDatabase(std::string& error) {
    std::unique_ptr<PGconn, decltype(&PQfinish)> conn(
        PQconnectdb(SocketConnection("postgres").c_str()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        error = std::string("cannot connect to the new server: ") + PQerrorMessage(conn.get());
        return false;
    }
    // PostgreSQL has no CREATE DATABASE IF NOT EXISTS, so the catalogue is asked first. If this
    // query fails it has no rows either, and the CREATE below then reports the error.
    std::unique_ptr<PGresult, decltype(&PQclear)> exists(
        PQexec(conn.get(), "SELECT 1 FROM pg_database WHERE datname = 'tt_test'"), PQclear);
    if (PQntuples(exists.get()) == 1) return true;  // started again after a Stop
    std::unique_ptr<PGresult, decltype(&PQclear)> created(
        PQexec(conn.get(), "CREATE DATABASE tt_test"), PQclear);
    if (PQresultStatus(created.get()) != PGRES_COMMAND_OK) {
        error = std::string("CREATE DATABASE failed: ") + PQerrorMessage(conn.get());
        return false;
    }
    return true;
}

// SIGINT asks postgres for a fast shutdown; SIGTERM would wait for clients to leave.
void ThrowAwayPostgres::Stop() {
    StopChild(server_, SIGINT, 30s);
}

}  // namespace clustertest
