/*
 * Exercises RedisSubscriber, which receives messages on its own thread and passes them to handlers
 * that store them in an Inbox. A separate RedisLink publishes, and the number PUBLISH returns
 * tells whether anyone was subscribed at that moment. Redis keeps no message for a later
 * subscriber, so tests wait for the subscription count before publishing. They cover delivery,
 * subscribing again after a restart, stopping in both of the subscriber's waits, and what Start
 * refuses.
 */
#include <gtest/gtest.h>

#include "cluster/Inbox.h"
#include "cluster/ThrowAwayRedis.h"
#include "engine/Log.h"
#include "server/cluster/RedisLink.h"
#include "server/cluster/RedisSubscriber.h"

namespace {

using cluster::RedisLink;
using cluster::RedisSubscriber;
using clustertest::ThrowAwayRedis;
using namespace std::chrono_literals;

// What a subscriber delivered: (channel, payload).
class Inbox : public clustertest::Inbox<std::pair<std::string, std::string>> {
  public:
    using Message = std::pair<std::string, std::string>;
    // Both handlers point back to this inbox, so it must outlive the subscriber. The tests ensure
    // this by creating the subscriber after the inbox.
    RedisSubscriber::Handlers Handlers() {
        return {[this](const std::string& channel, const std::string& payload) {
                    Add({channel, payload});
                },
                Subscribed()};
    }
};

class RedisSubscriberTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = ThrowAwayRedis::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        std::string error;
        ASSERT_TRUE(redis_.Start(error)) << error;
        ASSERT_TRUE(publisher_.Open(redis_.address(), error)) << error;
    }

    // How many subscribers received it.
    std::int64_t Publish(const std::string& channel, const std::string& payload) {
        // An error reply carries no count, so callers compare with the exact number they expect.
        return publisher_.Command({"PUBLISH", channel, payload}).integer;
    }

    ThrowAwayRedis redis_;
    RedisLink publisher_;
    Inbox inbox_;
};

TEST_F(RedisSubscriberTest, DeliversWhatIsPublishedOnItsChannels) {
    RedisSubscriber subscriber;
    std::string error;
    // "lobby" is listed twice, yet its message must arrive once: Redis holds one subscription per
    // channel for a connection.
    ASSERT_TRUE(
        subscriber.Start(redis_.address(), {"lobby", "match:7", "lobby"}, inbox_.Handlers(), error))
        << error;
    ASSERT_TRUE(inbox_.WaitForSubscriptions(1));

    const std::string binary("a\0b\r\nc", 6);
    EXPECT_EQ(Publish("lobby", "hello"), 1);
    EXPECT_EQ(Publish("elsewhere", "not for it"), 0);
    EXPECT_EQ(Publish("match:7", binary), 1);
    ASSERT_TRUE(inbox_.WaitForMessages(2));
    EXPECT_EQ(inbox_.messages(),
              (std::vector<Inbox::Message>{{"lobby", "hello"}, {"match:7", binary}}));
}

TEST_F(RedisSubscriberTest, SubscribesAgainWhenTheServerComesBack) {
    engine::log::Capture capture;
    // Short delays between attempts keep the wait for the restarted server brief.
    RedisSubscriber subscriber({.firstDelay = 20ms, .longestDelay = 200ms});
    std::string error;
    ASSERT_TRUE(subscriber.Start(redis_.address(), {"presence"}, inbox_.Handlers(), error));
    ASSERT_TRUE(inbox_.WaitForSubscriptions(1));
    ASSERT_EQ(Publish("presence", "one"), 1);
    // Read before the server goes: what a dead server had sent may never arrive.
    ASSERT_TRUE(inbox_.WaitForMessages(1));

    redis_.Kill();
    ASSERT_TRUE(redis_.Start(error)) << error;  // same port, nothing kept
    // The inbox counts from the start of the test, so 2 means the first subscription and the one
    // after the restart. Publishing before it could reach nobody.
    ASSERT_TRUE(inbox_.WaitForSubscriptions(2));
    EXPECT_EQ(Publish("presence", "two"), 1);
    ASSERT_TRUE(inbox_.WaitForMessages(2));
    EXPECT_EQ(inbox_.messages(),
              (std::vector<Inbox::Message>{{"presence", "one"}, {"presence", "two"}}));
    EXPECT_TRUE(capture.Contains("subscribing again"));
    EXPECT_TRUE(capture.Contains("subscribed again"));
}

TEST_F(RedisSubscriberTest, StopsAtOnceAndDeliversNothingAfterwards) {
    // While it waits for the next message.
    {
        RedisSubscriber subscriber;
        std::string error;
        ASSERT_TRUE(subscriber.Start(redis_.address(), {"queue"}, inbox_.Handlers(), error));
        ASSERT_TRUE(inbox_.WaitForSubscriptions(1));
        // Stop has to end a thread that is blocked waiting for a message, though none is coming.
        subscriber.Stop();
        // Its connection is gone with it: nobody receives this.
        EXPECT_EQ(Publish("queue", "late"), 0);
    }
    // While it waits, for an hour, to try again.
    {
        engine::log::Capture capture;
        // With an hour before the first new attempt, the subscriber is sure to be still waiting
        // when Stop is called.
        RedisSubscriber subscriber({.firstDelay = std::chrono::hours(1)});
        std::string error;
        ASSERT_TRUE(subscriber.Start(redis_.address(), {"queue"}, inbox_.Handlers(), error));
        // The inbox is shared with the block above, which already counted one subscription, so
        // this subscriber's own is the second.
        ASSERT_TRUE(inbox_.WaitForSubscriptions(2));
        redis_.Kill();
        const auto limit = std::chrono::steady_clock::now() + 30s;
        // Polls the log, because the inbox is not told about a lost connection. The message shows
        // that the subscriber has noticed the loss, and the limit keeps a failure from hanging the
        // test.
        while (!capture.Contains("subscribing again") && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(10ms);
        }
        ASSERT_TRUE(capture.Contains("subscribing again"));
        // Stop must cut the delay short, or the test would sit here until it ran out.
        subscriber.Stop();
    }
    EXPECT_TRUE(inbox_.messages().empty());
}

TEST(RedisSubscriber, RefusesToStartWithoutWhatItNeeds) {
    Inbox inbox;
    const std::string address =
        "redis://127.0.0.1:" + std::to_string(nettest::FreeLoopbackPort()) + "/0";
    struct Case {
        std::string address;
        std::vector<std::string> channels;
        bool handler;
        const char* error;
    };
    // Each case lacks one thing: an acceptable address, a channel or a message handler. The last
    // two use a port where nobody listens, so their errors must come from checking the arguments
    // and not from connecting.
    const Case cases[] = {
        {"redis://:s3cret@127.0.0.1:1", {"a"}, true, "user name or password"},
        {address, {}, true, "at least one channel"},
        {address, {"a"}, false, "message handler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        RedisSubscriber subscriber;
        RedisSubscriber::Handlers handlers = inbox.Handlers();
        // Only the message handler is removed. The subscription handler stays, so the refusal can
        // be put down to the missing one.
        if (!c.handler) handlers.message = nullptr;
        std::string error;
        EXPECT_FALSE(subscriber.Start(c.address, c.channels, handlers, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos);
    }
    // A server that is not there yet is no reason to refuse; starting twice is.
    RedisSubscriber subscriber;
    std::string error;
    EXPECT_TRUE(subscriber.Start(address, {"a"}, inbox.Handlers(), error)) << error;
    // The arguments are the same as in the call that just succeeded, so only the earlier start can
    // be the reason for refusing.
    EXPECT_FALSE(subscriber.Start(address, {"a"}, inbox.Handlers(), error));
    subscriber.Stop();
}

}  // namespace
