/*
 * Both forms of Command meet in Run, which holds the mutex from the check of the connection until
 * the reply is in, so a slow server keeps the other callers waiting too. A lost connection is only
 * dropped there; the next command makes the new one. The address outlives the connection, which
 * lets that happen without another Open.
 */
#include "server/cluster/RedisLink.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include "engine/Log.h"

namespace cluster {
namespace {

// An idle connection has nothing to read: anything there (most often the end the
// server sent as it went away) means it cannot carry a command any more.
bool ClosedWhileIdle(const redisContext& context) {
    // The zero timeout makes this a look, not a wait. A failing poll (-1) also counts as closed.
    // It holds only between commands, when no reply is due, so callers have the mutex.
    pollfd p{context.fd, POLLIN | POLLRDHUP, 0};
    return poll(&p, 1, 0) != 0;
}

}  // namespace

bool RedisLink::Open(std::string_view address, std::string& error) {
    std::lock_guard lock(mutex_);
    context_.reset();
    // A failure at the new address is logged even if the last one was already reported.
    down_ = false;
    address_ = RedisAddress::Parse(address, error);
    if (!address_) {
        error = "Redis address refused: " + error;
        engine::log::Warning(error);
        return false;
    }
    return ConnectLocked(error);
}

// The caller holds mutex_ and has set address_.
bool RedisLink::ConnectLocked(std::string& error) {
    context_ = ConnectRedis(*address_, kTimeout, kTimeout, error);
    if (!context_) {
        error = "Redis " + address_->Text() + ": " + error;
        if (!down_) engine::log::Warning(error);
        down_ = true;
        return false;
    }
    if (down_) engine::log::Info("Redis " + address_->Text() + ": connected again");
    down_ = false;
    return true;
}

void RedisLink::Close() {
    std::lock_guard lock(mutex_);
    context_.reset();
}

bool RedisLink::connected() {
    std::lock_guard lock(mutex_);
    return context_ && context_->err == 0 && !ClosedWhileIdle(*context_);
}

RedisReply RedisLink::Command(std::initializer_list<std::string_view> argv) {
    return Run(std::span<const std::string_view>(argv.begin(), argv.size()));
}

RedisReply RedisLink::Command(const std::vector<std::string>& argv) {
    std::vector<std::string_view> views(argv.begin(), argv.end());
    return Run(views);
}

RedisReply RedisLink::Run(std::span<const std::string_view> argv) {
    std::lock_guard lock(mutex_);
    if (!address_) return RedisReply::Error("Redis: not opened");
    if (argv.empty()) return RedisReply::Error("an empty command");
    if (!context_ || context_->err || ClosedWhileIdle(*context_)) {
        std::string error;
        if (!ConnectLocked(error)) return RedisReply::Error(error);
    }
    bool lost = false;
    RedisReply reply = RedisCall(*context_, argv, lost);
    // An error Redis itself answered leaves lost false and keeps the connection.
    if (lost) {
        reply.text = "Redis " + address_->Text() + ": " + reply.text;
        context_.reset();
    }
    return reply;
}

}  // namespace cluster
