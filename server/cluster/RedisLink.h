#pragma once
// One connection to Redis for commands. Each command is an argument vector
// ({"SET", key, value}): every argument travels with its length, so keys and
// values may hold any bytes and nothing is ever formatted into a command line.
//
// A command finding the connection gone (broken, or closed by the server while it
// was idle) connects again first, selecting the database again; a command that was
// under way when the connection broke is not sent again, since it may have been
// carried out. Calls from several threads take
// turns on the one connection.

#include <chrono>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/cluster/RedisAddress.h"
#include "server/cluster/RedisContext.h"
#include "server/cluster/RedisReply.h"

namespace cluster {

class RedisLink {
  public:
    // How long connecting, and waiting for each reply, may take.
    static constexpr std::chrono::milliseconds kTimeout{5000};

    RedisLink() = default;
    RedisLink(const RedisLink&) = delete;
    RedisLink& operator=(const RedisLink&) = delete;

    // Connects to "redis://host:port[/db]"; false with `error` (and a log line) when
    // the address is refused or the server cannot be reached.
    bool Open(std::string_view address, std::string& error);
    void Close();
    bool connected();

    RedisReply Command(std::initializer_list<std::string_view> argv);
    RedisReply Command(const std::vector<std::string>& argv);

  private:
    RedisReply Run(std::span<const std::string_view> argv);
    bool ConnectLocked(std::string& error);

    std::mutex mutex_;
    std::optional<RedisAddress> address_;
    RedisContextPtr context_;
    bool down_ = false;  // a failure to connect was logged; quiet until it connects again
};

}  // namespace cluster
