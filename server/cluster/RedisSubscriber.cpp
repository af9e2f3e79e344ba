/*
 * Start checks its input and launches one thread; Run repeats Session on it, and a Session is one
 * connection from SUBSCRIBE until it breaks. Both handlers run on that thread, so a slow one
 * delays the messages behind it. The mutex guards stopping_ and live_, through which Stop reaches
 * a thread blocked in a read or a wait. The address, channels and handlers are set before the
 * thread starts and need no lock.
 */
#include "server/cluster/RedisSubscriber.h"

#include <hiredis/hiredis.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>

#include "engine/Log.h"

namespace cluster {

bool RedisSubscriber::Start(std::string_view address, std::vector<std::string> channels,
                            Handlers handlers, std::string& error) {
    if (thread_.joinable()) {
        error = "the subscriber is already running";
        return false;
    }
    std::optional<RedisAddress> parsed = RedisAddress::Parse(address, error);
    if (!parsed) {
        error = "Redis address refused: " + error;
        return false;
    }
    std::sort(channels.begin(), channels.end());
    // unique drops only neighbours, hence the sort: {"b", "a", "b"} becomes {"a", "b"}, and
    // Session then waits for two confirmations.
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    if (channels.empty()) {
        error = "a subscriber needs at least one channel";
        return false;
    }
    if (!handlers.message) {
        error = "a subscriber needs a message handler";
        return false;
    }
    address_ = *parsed;
    channels_ = std::move(channels);
    handlers_ = std::move(handlers);
    stopping_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Must not be called from a handler: the thread would be joining itself. A connection attempt
// under way is not interrupted, so the join may last until it ends.
void RedisSubscriber::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Wakes a read that would wait for the next message forever.
        if (live_) shutdown(live_->fd, SHUT_RDWR);
    }
    wake_.notify_all();
    thread_.join();
}

bool RedisSubscriber::stopping() {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void RedisSubscriber::Wait(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // The predicate covers a stop requested before the wait began, whose notification would
    // otherwise be missed.
    wake_.wait_for(lock, delay, [this] { return stopping_; });
}

void RedisSubscriber::Run() {
    // A write to a vanished server must fail, not raise SIGPIPE.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    std::chrono::milliseconds delay = options_.firstDelay;
    bool reportedDown = false;
    while (!stopping()) {
        const bool wasSubscribed = Session(reportedDown);
        if (stopping()) break;
        if (wasSubscribed) delay = options_.firstDelay;
        Wait(delay);
        // With a first delay of 1 s and a longest of 5 s, failed attempts are followed by waits of
        // 1, 2, 4, 5 and 5 s; a session that got subscribed starts again at 1 s.
        delay = std::min(delay * 2, options_.longestDelay);
    }
}

bool RedisSubscriber::Session(bool& reportedDown) {
    const std::string where = "Redis subscriber " + address_.Text();
    std::string error;
    RedisContextPtr context =
        ConnectRedis(address_, options_.connectTimeout, std::chrono::milliseconds(0), error);
    if (!context) {
        if (!reportedDown) engine::log::Warning(where + ": " + error + "; trying again");
        reportedDown = true;
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        // Checking the flag and setting live_ under one lock leaves no gap: either Stop finds the
        // connection to shut down, or this sees the stop.
        if (stopping_) return false;
        live_ = context.get();
    }
    std::vector<std::string_view> subscribe = {"SUBSCRIBE"};
    subscribe.insert(subscribe.end(), channels_.begin(), channels_.end());
    bool subscribed = false;
    if (RedisSend(*context, subscribe)) {
        size_t confirmed = 0;
        for (;;) {
            bool lost = false;
            RedisReply reply = RedisRead(*context, lost);
            if (lost) {
                error = reply.text;
                break;
            }
            // Confirmations and messages are both arrays of three: the kind, the channel, then a
            // count or the payload.
            if (reply.kind != RedisReply::Kind::Array || reply.elements.size() != 3) continue;
            const std::string& kind = reply.elements[0].text;
            if (kind == "message") {
                handlers_.message(reply.elements[1].text, reply.elements[2].text);
            } else if (kind == "subscribe" && ++confirmed == channels_.size()) {
                subscribed = true;
                if (reportedDown) engine::log::Info(where + ": subscribed again");
                reportedDown = false;
                if (handlers_.subscribed) handlers_.subscribed();
            }
        }
    } else {
        error = context->errstr;
    }
    {
        std::lock_guard lock(mutex_);
        // Cleared before the context is freed on return, so Stop cannot shut down a descriptor
        // number that has since been reused.
        live_ = nullptr;
    }
    // A requested stop also ends the read as lost, but is no failure to log.
    if (!stopping() && !reportedDown) {
        engine::log::Warning(where + ": connection lost (" + error + "); subscribing again");
        reportedDown = true;
    }
    return subscribed;
}

}  // namespace cluster
