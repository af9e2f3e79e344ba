#pragma once
// A Redis subscription on a connection and a thread of its own. It SUBSCRIBEs to
// its channels and hands each message (channel, payload) to a callback. When the
// connection drops it connects and subscribes again, waiting a little longer
// after each failed try (up to a limit); messages published while it was away are
// lost, so `subscribed` is called after every (re)subscription: the moment to
// catch up on what was missed.
//
// The callbacks run on the subscriber's thread, one at a time, and never after
// Stop() returns. They must not call Stop(), and must not throw.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/cluster/RedisAddress.h"
#include "server/cluster/RedisContext.h"

namespace cluster {

struct RedisSubscriberOptions {
    std::chrono::milliseconds firstDelay{100};     // before the first try again
    std::chrono::milliseconds longestDelay{5000};  // the delay doubles up to this
    std::chrono::milliseconds connectTimeout{5000};
};

class RedisSubscriber {
  public:
    using MessageHandler =
        std::function<void(const std::string& channel, const std::string& payload)>;
    struct Handlers {
        MessageHandler message;
        std::function<void()> subscribed;  // may be empty
    };

    explicit RedisSubscriber(RedisSubscriberOptions options = {}) : options_(options) {}
    ~RedisSubscriber() { Stop(); }
    RedisSubscriber(const RedisSubscriber&) = delete;
    RedisSubscriber& operator=(const RedisSubscriber&) = delete;

    // Starts the thread; false with `error` for a bad address, no channels, no
    // message handler, or when already started. The server need not be up yet.
    bool Start(std::string_view address, std::vector<std::string> channels, Handlers handlers,
               std::string& error);
    // Ends the subscription and joins the thread (at once, even while it waits to
    // try again; a connection attempt under way may take up to its timeout).
    void Stop();

  private:
    void Run();
    // One connection's life: connect, subscribe, deliver until it ends.
    // True when it got as far as being subscribed.
    bool Session(bool& reportedDown);
    void Wait(std::chrono::milliseconds delay);
    bool stopping();

    const RedisSubscriberOptions options_;
    RedisAddress address_;
    std::vector<std::string> channels_;
    Handlers handlers_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    redisContext* live_ = nullptr;  // the connection being read, under mutex_
    std::thread thread_;
};

}  // namespace cluster
