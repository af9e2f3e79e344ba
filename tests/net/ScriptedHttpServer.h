#pragma once
// A plain-HTTP server on loopback that answers each request with the next body
// of a list (the last one again once the list is used up), one request per
// connection. It stands in for a configuration endpoint that misbehaves first.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class ScriptedHttpServer {
  public:
    explicit ScriptedHttpServer(std::vector<std::string> bodies);
    ~ScriptedHttpServer();
    ScriptedHttpServer(const ScriptedHttpServer&) = delete;
    ScriptedHttpServer& operator=(const ScriptedHttpServer&) = delete;

    // 0 when the server could not listen.
    int port() const { return port_; }
    // Requests answered so far.
    int answered() const { return answered_; }
    // The request lines seen ("GET /path HTTP/1.1").
    std::vector<std::string> requests() const;

  private:
    void Serve();
    void Answer(int client);

    std::vector<std::string> bodies_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<int> answered_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace nettest
