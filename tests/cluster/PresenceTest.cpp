#include <gtest/gtest.h>

#include "cluster/TwoInstances.h"
#include "server/cluster/Presence.h"

namespace {

using cluster::Presence;
using namespace std::chrono_literals;

class PresenceTest : public clustertest::TwoInstances {};

TEST_F(PresenceTest, ClaimSaysWhoHeldThePlayerAndOnlyTheHolderReleases) {
    Presence a(linkA_, Keys(), idA_);
    Presence b(linkB_, Keys(), idB_);
    EXPECT_EQ(a.Holder(1), "");
    EXPECT_EQ(a.Claim(1), "");
    EXPECT_EQ(a.Claim(1), idA_);  // signed in again on the same instance
    EXPECT_EQ(b.Claim(1), idA_);  // and then on another: A must tell its session
    EXPECT_EQ(a.Holder(1), idB_);

    EXPECT_FALSE(a.Release(1));  // A's connection ending does not free B's player
    EXPECT_EQ(b.Holder(1), idB_);
    EXPECT_TRUE(b.Release(1));
    EXPECT_EQ(a.Holder(1), "");
}

TEST_F(PresenceTest, HeartbeatRenewsItsOwnAndGivesUpThoseTakenElsewhere) {
    Presence a(linkA_, Keys(), idA_, {.lease = 60s});
    Presence b(linkB_, Keys(), idB_, {.lease = 60s});
    ASSERT_EQ(a.Claim(1), "");
    ASSERT_EQ(a.Claim(2), "");
    ASSERT_EQ(a.Claim(3), "");
    ASSERT_EQ(b.Claim(2), idA_);
    // Player 1's key about to run out, player 3's already gone (a late heartbeat).
    const std::string one = Keys().Player(1);
    linkA_.Command({"PEXPIRE", one, "50"});
    linkA_.Command({"DEL", Keys().Player(3)});

    EXPECT_FALSE(a.InstanceAlive(idA_));  // not before its first heartbeat
    EXPECT_EQ(a.Heartbeat(), std::vector<std::int64_t>{2});
    EXPECT_TRUE(b.InstanceAlive(idA_));
    EXPECT_GT(linkA_.Command({"PTTL", one}).integer, 50000);
    EXPECT_EQ(b.Holder(2), idB_);
    EXPECT_EQ(b.Holder(3), idA_);
    // Player 2 is B's now: A no longer renews, nor reports, it.
    EXPECT_TRUE(a.Heartbeat().empty());
    EXPECT_EQ(b.Holder(2), idB_);
}

TEST_F(PresenceTest, AKilledInstancesPlayersAreFreeAfterTheLease) {
    Presence a(linkA_, Keys(), idA_, {.lease = 200ms});
    Presence b(linkB_, Keys(), idB_);
    a.Heartbeat();
    ASSERT_EQ(a.Claim(7), "");
    ASSERT_EQ(b.Holder(7), idA_);
    // A's heartbeat stops, as when it is killed.
    EXPECT_TRUE(Eventually([&] { return b.Holder(7) == "" && !b.InstanceAlive(idA_); }));
    EXPECT_EQ(b.Claim(7), "");
}

TEST_F(PresenceTest, TheHeartbeatRestoresWhatARestartedRedisForgot) {
    Presence a(linkA_, Keys(), idA_);
    ASSERT_EQ(a.Claim(1), "");
    redis_.Kill();
    EXPECT_EQ(a.Claim(2), std::nullopt);
    EXPECT_EQ(a.Holder(1), std::nullopt);
    EXPECT_TRUE(a.Heartbeat().empty());

    std::string error;
    ASSERT_TRUE(redis_.Start(error)) << error;  // empty
    EXPECT_EQ(a.Holder(1), "");
    EXPECT_TRUE(a.Heartbeat().empty());
    EXPECT_EQ(a.Holder(1), idA_);
    EXPECT_EQ(a.Holder(2), idA_);
    EXPECT_TRUE(a.InstanceAlive(idA_));
}

}  // namespace
