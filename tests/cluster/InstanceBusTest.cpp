/*
 * Runs two instance buses, A and B, against one Redis and checks that what one sends reaches the
 * other's delivery callback. Sending goes through an instance's link, while deliveries arrive on
 * another thread and are stored in an Inbox that the test waits on. Redis publish/subscribe keeps
 * nothing for an absent subscriber, so the fixture waits for both subscriptions before a test
 * sends. SendToPlayer picks the target through a Presence claim, while Send names the instance
 * directly.
 */
#include <gtest/gtest.h>

#include "cluster/Inbox.h"
#include "cluster/TwoInstances.h"
#include "engine/Log.h"
#include "server/cluster/InstanceBus.h"

namespace {

using cluster::InstanceBus;
using cluster::Presence;
using namespace std::chrono_literals;

TEST(InstanceBusFrame, CarriesThePlayerAndTheEnvelopeAsTheyAre) {
    // The explicit length keeps the bytes after the NUL, where a plain literal would end.
    const std::string binary("{\"en\":\"x\"}\0\r\n tail", 17);
    const std::pair<std::int64_t, std::string> messages[] = {
        {42, R"({"en":"AnotherLogin","data":{}})"},
        {-3, "with spaces inside"},
        {7, ""},
        {1, binary}};
    for (const auto& [player, envelope] : messages) {
        std::int64_t readPlayer = 0;
        std::string readEnvelope;
        ASSERT_TRUE(
            InstanceBus::Unframe(InstanceBus::Frame(player, envelope), readPlayer, readEnvelope));
        EXPECT_EQ(readPlayer, player);
        EXPECT_EQ(readEnvelope, envelope);
    }
    // An empty input and "42" have no separator, and " {}" has no number before it. A minus sign
    // is accepted above (-3) but a plus sign is not, and the last number has 20 digits, more than
    // the 19 a 64-bit integer can hold.
    for (const std::string_view bad :
         {"", "42", " {}", "x42 {}", "4x2 {}", "+42 {}", "99999999999999999999 {}"}) {
        std::int64_t player = 0;
        std::string envelope;
        EXPECT_FALSE(InstanceBus::Unframe(bad, player, envelope)) << bad;
    }
}

// What an instance's bus handed over: (player, envelope).
class Inbox : public clustertest::Inbox<std::pair<std::int64_t, std::string>> {
  public:
    using Message = std::pair<std::int64_t, std::string>;
    // The callback keeps a pointer to this inbox, so the inbox must outlive the bus it is given
    // to.
    InstanceBus::Delivery Delivery() {
        return [this](std::int64_t player, const std::string& envelope) {
            Add({player, envelope});
        };
    }
};

class InstanceBusTest : public clustertest::TwoInstances {
  protected:
    void SetUp() override {
        TwoInstances::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it must be
        // checked here before the buses start.
        if (IsSkipped() || HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(busA_.Start(redis_.address(), inboxA_.Delivery(), inboxA_.Subscribed(), error))
            << error;
        ASSERT_TRUE(busB_.Start(redis_.address(), inboxB_.Delivery(), inboxB_.Subscribed(), error))
            << error;
        ASSERT_TRUE(inboxA_.WaitForSubscriptions(1));
        ASSERT_TRUE(inboxB_.WaitForSubscriptions(1));
    }

    Presence presenceA_{linkA_, Keys(), idA_};
    Presence presenceB_{linkB_, Keys(), idB_};
    // Declared before the buses so that it is destroyed after them, since their callbacks write
    // into it.
    Inbox inboxA_, inboxB_;
    InstanceBus busA_{linkA_, Keys(), idA_, {.firstDelay = 20ms, .longestDelay = 200ms}};
    InstanceBus busB_{linkB_, Keys(), idB_, {.firstDelay = 20ms, .longestDelay = 200ms}};
};

TEST_F(InstanceBusTest, AMessageReachesTheInstanceHoldingThePlayer) {
    ASSERT_EQ(presenceB_.Claim(42), "");
    ASSERT_EQ(presenceA_.Claim(5), "");
    EXPECT_FALSE(busA_.SendToPlayer(presenceA_, 43, "nobody holds 43"));
    EXPECT_TRUE(busA_.SendToPlayer(presenceA_, 42, R"({"en":"AnotherLogin","data":{}})"));
    EXPECT_TRUE(busB_.SendToPlayer(presenceB_, 5, "back to A"));

    ASSERT_TRUE(inboxB_.WaitForMessages(1));
    ASSERT_TRUE(inboxA_.WaitForMessages(1));
    EXPECT_EQ(inboxB_.messages(),
              (std::vector<Inbox::Message>{{42, R"({"en":"AnotherLogin","data":{}})"}}));
    EXPECT_EQ(inboxA_.messages(), (std::vector<Inbox::Message>{{5, "back to A"}}));
}

TEST_F(InstanceBusTest, AMessageNamingNoPlayerIsDroppedWithoutItsText) {
    engine::log::Capture capture;
    const std::string channel = Keys().InstanceChannel(idB_);
    ASSERT_EQ(linkA_.Command({"PUBLISH", channel, "secret=abc without a player"}).integer, 1);
    // Published later on the same channel, so once it arrives the malformed message has already
    // been handled and the log can be checked.
    ASSERT_TRUE(busA_.Send(idB_, 8, "after it"));
    ASSERT_TRUE(inboxB_.WaitForMessages(1));
    EXPECT_EQ(inboxB_.messages(), (std::vector<Inbox::Message>{{8, "after it"}}));
    EXPECT_TRUE(capture.Contains("dropped"));
    EXPECT_FALSE(capture.Contains("abc"));
}

TEST_F(InstanceBusTest, KeepsDeliveringAfterRedisRestarts) {
    engine::log::Capture capture;
    // Redis goes, and comes back empty, under both subscribers.
    redis_.Kill();
    EXPECT_FALSE(busA_.Send(idB_, 1, "lost while Redis is away"));
    std::string error;
    ASSERT_TRUE(redis_.Start(error)) << error;
    // The count runs on from SetUp, so 2 means subscribed once more after the restart. Sending
    // earlier could find no receiver.
    ASSERT_TRUE(inboxB_.WaitForSubscriptions(2));
    ASSERT_TRUE(inboxA_.WaitForSubscriptions(2));
    EXPECT_TRUE(busA_.Send(idB_, 1, "after the restart"));
    EXPECT_TRUE(busB_.Send(idA_, 2, "and the other way"));
    ASSERT_TRUE(inboxB_.WaitForMessages(1));
    ASSERT_TRUE(inboxA_.WaitForMessages(1));
    // An exact comparison: the message whose send failed must not turn up later.
    EXPECT_EQ(inboxB_.messages(), (std::vector<Inbox::Message>{{1, "after the restart"}}));
    EXPECT_EQ(inboxA_.messages(), (std::vector<Inbox::Message>{{2, "and the other way"}}));
}

TEST(InstanceBus, RefusesToStartWithoutADelivery) {
    cluster::RedisLink link;
    std::string error;
    InstanceBus bus(link, *cluster::ClusterKeys::Make("tt:", error), "a");
    EXPECT_FALSE(bus.Start("redis://127.0.0.1:1/0", nullptr, nullptr, error));
    EXPECT_NE(error.find("delivery"), std::string::npos) << error;
}

}  // namespace
