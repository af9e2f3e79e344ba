#pragma once
// A hiredis connection, shared by RedisLink and RedisSubscriber: connecting to an
// address, and sending a command as an argument vector (each argument with its
// length, so any bytes travel as they are). A write to a server that went away
// fails the call instead of raising SIGPIPE in the calling thread.

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "server/cluster/RedisAddress.h"
#include "server/cluster/RedisReply.h"

struct redisContext;

namespace cluster {

struct RedisContextFree {
    void operator()(redisContext* context) const;
};
using RedisContextPtr = std::unique_ptr<redisContext, RedisContextFree>;

// Connects within `timeout`, with TCP keep-alive so that a vanished peer is noticed,
// and selects the address's database. `replyTimeout` bounds each later reply (zero:
// wait as long as it takes). nullptr with `error` when it fails.
RedisContextPtr ConnectRedis(const RedisAddress& address, std::chrono::milliseconds timeout,
                             std::chrono::milliseconds replyTimeout, std::string& error);

// Sends `argv` and reads its reply. After a failure to reach the server (an error
// with `lost` set) the context is spent and must be dropped.
RedisReply RedisCall(redisContext& context, std::span<const std::string_view> argv, bool& lost);

// Sends `argv` without reading its reply (SUBSCRIBE); false when the server is gone.
bool RedisSend(redisContext& context, std::span<const std::string_view> argv);

// The next reply the server sends; an error with `lost` set when the connection ended.
RedisReply RedisRead(redisContext& context, bool& lost);

}  // namespace cluster
