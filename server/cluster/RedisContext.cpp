/*
 * Wraps the blocking calls of hiredis, turning its replies into RedisReply values and its failures
 * into an error text. ConnectRedis gives a context with timeouts set and the database selected.
 * After that RedisCall makes whole exchanges, while RedisSend and RedisRead split them for a
 * connection on which replies keep coming. Commands go out through Arguments, and the calls that
 * write hold PipeSignalHeld meanwhile.
 */
#include "server/cluster/RedisContext.h"

#include <hiredis/hiredis.h>
#include <pthread.h>
#include <signal.h>

#include <vector>

namespace cluster {
namespace {

// 1500 ms becomes 1 s and 500000 us; tv_usec has to stay below a million.
timeval TimeValue(std::chrono::milliseconds span) {
    timeval value{};
    value.tv_sec = static_cast<time_t>(span.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((span.count() % 1000) * 1000);
    return value;
}

// hiredis writes with write(2): to a closed socket that raises SIGPIPE, which would
// end the program. While this lives the signal is held for the calling thread, and
// one that came is taken away before it is let through.
class PipeSignalHeld {
  public:
    // The mask belongs to the calling thread, so the object must be destroyed on the thread that
    // made it.
    PipeSignalHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    ~PipeSignalHeld() {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            timespec now{};
            // The zero timeout takes the pending signal without waiting. It must come before the
            // old mask returns, which would deliver the signal.
            sigtimedwait(&pipe_, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    PipeSignalHeld(const PipeSignalHeld&) = delete;
    PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

  private:
    sigset_t pipe_;
    sigset_t previous_;
};

std::string ContextError(const redisContext& context) {
    return context.err ? std::string(context.errstr) : "the connection ended";
}

// Pointers and lengths side by side, as hiredis wants them. They borrow the caller's bytes, which
// must live until the hiredis call returns.
struct Arguments {
    std::vector<const char*> values;
    std::vector<size_t> lengths;
    explicit Arguments(std::span<const std::string_view> argv) {
        for (std::string_view argument : argv) {
            values.push_back(argument.data());
            lengths.push_back(argument.size());
        }
    }
};

}  // namespace

void RedisContextFree::operator()(redisContext* context) const {
    redisFree(context);
}

RedisContextPtr ConnectRedis(const RedisAddress& address, std::chrono::milliseconds timeout,
                             std::chrono::milliseconds replyTimeout, std::string& error) {
    RedisContextPtr context(
        redisConnectWithTimeout(address.host.c_str(), address.port, TimeValue(timeout)));
    // Null means that no context could be allocated; other failures give a context with `err` set.
    // The smart pointer frees it on each early return.
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    if (context->err) {
        error = ContextError(*context);
        return nullptr;
    }
    if (redisEnableKeepAlive(context.get()) != REDIS_OK ||
        redisSetTimeout(context.get(), TimeValue(replyTimeout)) != REDIS_OK) {
        error = ContextError(*context);
        return nullptr;
    }
    // A new connection starts in database 0, so only another one needs SELECT. It comes after
    // redisSetTimeout, so that a silent server cannot hold it longer than `replyTimeout` allows.
    if (address.database != 0) {
        const std::string database = std::to_string(address.database);
        const std::string_view select[] = {"SELECT", database};
        bool lost = false;
        RedisReply reply = RedisCall(*context, select, lost);
        // `lost` needs no look of its own: a lost connection yields an error reply too, and the
        // context is dropped either way.
        if (reply.IsError()) {
            error = "SELECT " + database + ": " + reply.text;
            return nullptr;
        }
    }
    return context;
}

// An empty command is answered without touching the connection, so `lost` stays false and the
// context can still be used.
RedisReply RedisCall(redisContext& context, std::span<const std::string_view> argv, bool& lost) {
    lost = false;
    if (argv.empty()) return RedisReply::Error("an empty command");
    Arguments arguments(argv);
    PipeSignalHeld held;
    void* raw = redisCommandArgv(&context, static_cast<int>(argv.size()), arguments.values.data(),
                                 arguments.lengths.data());
    if (!raw) {
        lost = true;
        return RedisReply::Error(ContextError(context));
    }
    // Converted first, because the hiredis object is freed on the next line.
    RedisReply reply = RedisReply::From(*static_cast<redisReply*>(raw));
    freeReplyObject(raw);
    return reply;
}

bool RedisSend(redisContext& context, std::span<const std::string_view> argv) {
    Arguments arguments(argv);
    // This only fills the output buffer; nothing reaches the socket before redisBufferWrite.
    if (redisAppendCommandArgv(&context, static_cast<int>(argv.size()), arguments.values.data(),
                               arguments.lengths.data()) != REDIS_OK) {
        return false;
    }
    PipeSignalHeld held;
    int done = 0;
    // One write may take just a part of the buffer; `done` is set once it is empty.
    while (!done) {
        if (redisBufferWrite(&context, &done) != REDIS_OK) return false;
    }
    return true;
}

// Blocks until a reply is there or the context's timeout passes, which counts as lost too.
// RedisSend has left the output buffer empty, so nothing is written here and SIGPIPE need not be
// held.
RedisReply RedisRead(redisContext& context, bool& lost) {
    lost = false;
    void* raw = nullptr;
    if (redisGetReply(&context, &raw) != REDIS_OK || !raw) {
        lost = true;
        return RedisReply::Error(ContextError(context));
    }
    RedisReply reply = RedisReply::From(*static_cast<redisReply*>(raw));
    freeReplyObject(raw);
    return reply;
}

}  // namespace cluster
