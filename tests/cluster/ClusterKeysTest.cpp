/*
 * Checks which key prefixes are accepted, that instance ids differ, and that two deployments can
 * use one Redis side by side. The last test runs presence, queue and match ownership through the
 * same steps under two prefixes, then lists the keys in the database to see where they were
 * written. That listing is why it needs a real Redis and a database with no foreign keys in it.
 */
#include <gtest/gtest.h>

#include "cluster/TwoInstances.h"
#include "server/cluster/ClusterKeys.h"
#include "server/cluster/InstanceBus.h"
#include "server/cluster/MatchOwnership.h"
#include "server/cluster/Presence.h"
#include "server/cluster/SharedQueue.h"

namespace {

using cluster::ClusterKeys;
using namespace std::chrono_literals;

TEST(ClusterKeys, APrefixIsShortPrintableTextWithNoSpace) {
    // The limits are tried from both sides: 64 characters pass and 65 fail. The accented letter is
    // two bytes outside ASCII. The last case gives its length, because a plain literal would end
    // at the zero byte and arrive as a valid "a".
    const std::pair<std::string, bool> cases[] = {
        {"tt:", true},
        {"prod-eu.7/", true},
        {std::string(64, 'p'), true},
        {"", false},
        {"t t:", false},
        {std::string(65, 'p'), false},
        {"tt:\n", false},
        {"tt\t", false},
        {"t\xc3\xa9:", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto& [prefix, valid] : cases) {
        std::string error;
        const std::optional<ClusterKeys> keys = ClusterKeys::Make(prefix, error);
        EXPECT_EQ(keys.has_value(), valid) << prefix;
        // The error text is empty exactly when the prefix is accepted, so a refusal always gives a
        // reason.
        EXPECT_EQ(error.empty(), valid) << prefix;
        if (keys) {
            EXPECT_EQ(keys->prefix(), prefix);
        }
    }
}

TEST(ClusterKeys, EachStartHasAnIdOfItsOwn) {
    const std::string first = cluster::NewInstanceId();
    EXPECT_EQ(first.size(), 16u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_NE(cluster::NewInstanceId(), first);
}

class ClusterPrefixTest : public clustertest::TwoInstances {};

// Two deployments on one Redis: everything of each stays under its prefix,
// including the names the scripts build, and neither sees the other.
TEST_F(ClusterPrefixTest, TwoPrefixesShareOneRedisWithoutMeeting) {
    // Both rounds use the same players and match names. If the queues were shared, green's player
    // 2 would meet blue's player 3, still waiting in queue 3.
    for (const std::string_view prefix : {"blue:", "green:"}) {
        const ClusterKeys keys = Keys(prefix);
        // The 60 second leases outlast the test, so leased keys have not expired when they are
        // listed.
        cluster::Presence presence(linkA_, keys, idA_, {.lease = 60s});
        cluster::SharedQueue queue(linkA_, keys, idA_);
        cluster::MatchOwnership matches(linkA_, keys, idA_, {.lease = 60s});
        EXPECT_EQ(presence.Claim(1), "") << prefix;
        presence.Heartbeat();
        EXPECT_FALSE(queue.Enqueue(1, {1, 100}).opponent) << prefix;
        EXPECT_FALSE(queue.Enqueue(2, {3, 100}).opponent) << prefix;
        EXPECT_TRUE(queue.Enqueue(2, {1, 100}).opponent) << prefix;  // from one queue to another
        // Player 2 left queue 3 for queue 1, so player 3 must find nobody; an opponent here would
        // be a leftover entry.
        EXPECT_FALSE(queue.Enqueue(3, {3, 100}).opponent) << prefix;
        EXPECT_TRUE(matches.Claim("m")) << prefix;
        EXPECT_TRUE(matches.SaveState("m", std::string(prefix))) << prefix;
        EXPECT_TRUE(matches.Finish("m")) << prefix;
        // Match "m" went through to its finish, while "n" stays open so that its state can be read
        // at the end.
        EXPECT_TRUE(matches.Claim("n")) << prefix;
        EXPECT_TRUE(matches.SaveState("n", std::string(prefix))) << prefix;
    }
    const cluster::RedisReply all = linkA_.Command({"KEYS", "*"});
    ASSERT_EQ(all.kind, cluster::RedisReply::Kind::Array);
    // With no keys at all the loop below would pass without checking anything.
    EXPECT_FALSE(all.elements.empty());
    for (const cluster::RedisReply& key : all.elements) {
        EXPECT_TRUE(key.text.starts_with("blue:") || key.text.starts_with("green:")) << key.text;
    }
    cluster::MatchOwnership green(linkB_, Keys("green:"), idB_);
    // The second instance reads the state over its own link, without claiming the match first.
    EXPECT_EQ(green.LoadState("n"), "green:");
}

}  // namespace
