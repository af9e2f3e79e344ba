#pragma once
// A Redis server of a test's own on a free loopback port, with nothing saved to
// disk, working in a fresh folder; address() is "redis://127.0.0.1:<port>/0".
// Stop() and Start() again bring it back empty on the same port (a restart, for
// reconnection tests). Stopped and removed when the object goes.

#include <string>

#include "cluster/ServerChild.h"

namespace clustertest {

class ThrowAwayRedis {
  public:
    ThrowAwayRedis();
    ~ThrowAwayRedis();
    ThrowAwayRedis(const ThrowAwayRedis&) = delete;
    ThrowAwayRedis& operator=(const ThrowAwayRedis&) = delete;

    // Why this machine cannot run one ("" when it can).
    static std::string Unavailable();

    // Starts it and waits until it answers PING; false with `error` (its output) when not.
    bool Start(std::string& error);
    // Kills it at once (SIGKILL), as a crash would; Start() brings it back.
    void Kill();
    void Stop();

    std::string address() const;
    int port() const { return port_; }

  private:
    ThrowAwayFolder folder_;
    nettest::ChildProcess server_;
    std::string program_;
    int port_ = 0;
};

}  // namespace clustertest
