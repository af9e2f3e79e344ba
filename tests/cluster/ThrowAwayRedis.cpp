/*
 * Runs a private redis-server as a child process and treats it as ready once a PING over TCP is
 * answered. Start picks a port, launches the server and tries another port if that one was taken
 * meanwhile. The port outlives Stop and Kill, so a later Start is a restart at the same address.
 */
#include "cluster/ThrowAwayRedis.h"

#include <hiredis/hiredis.h>
#include <signal.h>

#include <memory>

namespace clustertest {
namespace {

using namespace std::chrono_literals;

std::string RedisServerProgram() {
    return FindProgram("redis-server", {"/usr/bin/redis-server", "/usr/sbin/redis-server"});
}

// Opens a new connection per call. A refused connection or an error reply, such as the one Redis
// gives while loading, counts as not ready yet.
bool AnswersPing(int port) {
    const timeval timeout{1, 0};
    std::unique_ptr<redisContext, decltype(&redisFree)> context(
        redisConnectWithTimeout("127.0.0.1", port, timeout), redisFree);
    // hiredis reports a failed connect through err on a context that still has to be freed, which
    // the unique_ptr does.
    if (!context || context->err) return false;
    auto* reply = static_cast<redisReply*>(redisCommand(context.get(), "PING"));
    const bool pong =
        reply && reply->type == REDIS_REPLY_STATUS && std::string(reply->str) == "PONG";
    if (reply) freeReplyObject(reply);
    return pong;
}

}  // namespace

ThrowAwayRedis::ThrowAwayRedis() : folder_("redis"), program_(RedisServerProgram()) {}

ThrowAwayRedis::~ThrowAwayRedis() {
    Stop();
}

std::string ThrowAwayRedis::Unavailable() {
    return RedisServerProgram().empty() ? "redis-server is not installed" : "";
}

// Built from port_ at each call, so it is meaningful only after Start has chosen a port.
std::string ThrowAwayRedis::address() const {
    return "redis://127.0.0.1:" + std::to_string(port_) + "/0";
}

bool ThrowAwayRedis::Start(std::string& error) {
    if (program_.empty()) {
        error = Unavailable();
        return false;
    }
    // A port free a moment ago may be taken by the time the server binds it: then
    // it ends saying so, and another port is tried (not on a restart, which keeps its port).
    const bool keepPort = port_ != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!keepPort) port_ = nettest::FreeLoopbackPort();
        // The warning level still lets Redis log a failed bind, which the check for a taken port
        // below depends on.
        const std::vector<std::string> args = {"--port",       std::to_string(port_),
                                               "--bind",       "127.0.0.1",
                                               "--save",       "",
                                               "--appendonly", "no",
                                               "--dir",        folder_.path().string(),
                                               "--loglevel",   "warning"};
        if (!server_.Start(program_, args)) {
            error = "cannot start " + program_;
            return false;
        }
        const int port = port_;
        if (WaitUntilReady(
                server_, [port] { return AnswersPing(port); }, 30s))
            return true;
        server_.Drain();
        const std::string said = server_.output();
        StopChild(server_, SIGKILL, 5s);
        if (keepPort || said.find("Address already in use") == std::string::npos) {
            error = "redis-server did not come up:\n" + said;
            return false;
        }
    }
    error = "redis-server found no free port";
    return false;
}

// SIGKILL cannot be caught, so Redis gets no chance to close its connections in order, unlike with
// the SIGTERM in Stop.
void ThrowAwayRedis::Kill() {
    StopChild(server_, SIGKILL, 5s);
}

void ThrowAwayRedis::Stop() {
    StopChild(server_, SIGTERM, 10s);
}

}  // namespace clustertest
