#include <gtest/gtest.h>

#include "cluster/TwoInstances.h"
#include "server/cluster/MatchOwnership.h"

namespace {

using cluster::MatchOwnership;
using namespace std::chrono_literals;

class MatchOwnershipTest : public clustertest::TwoInstances {};

TEST_F(MatchOwnershipTest, OneInstanceRefereesAMatchWhileItsLeaseRuns) {
    MatchOwnership a(linkA_, Keys(), idA_, {.lease = 60s});
    MatchOwnership b(linkB_, Keys(), idB_, {.lease = 60s});
    ASSERT_TRUE(a.Claim("m1"));
    EXPECT_TRUE(a.Claim("m1"));  // its own: renewed
    EXPECT_EQ(b.Owner("m1"), idA_);
    EXPECT_TRUE(a.SaveState("m1", "score 3:2"));

    // B can neither take it nor write to it.
    EXPECT_FALSE(b.Claim("m1"));
    EXPECT_FALSE(b.Renew("m1"));
    EXPECT_FALSE(b.SaveState("m1", "score 0:0"));
    EXPECT_FALSE(b.Finish("m1"));
    EXPECT_EQ(b.LoadState("m1"), "score 3:2");
    EXPECT_TRUE(b.Orphans().empty());
    EXPECT_TRUE(a.Renew("m1"));

    // Over: nothing kept, and the id is free again.
    EXPECT_TRUE(a.Finish("m1"));
    EXPECT_EQ(b.Owner("m1"), "");
    EXPECT_EQ(b.LoadState("m1"), std::nullopt);
    EXPECT_TRUE(b.Orphans().empty());
    EXPECT_FALSE(b.Claim(""));
}

TEST_F(MatchOwnershipTest, AnotherInstanceCarriesOnOnceTheKilledOwnersLeaseRunsOut) {
    MatchOwnership a(linkA_, Keys(), idA_, {.lease = 200ms});
    MatchOwnership b(linkB_, Keys(), idB_, {.lease = 60s});
    const std::string state("rally 4\0{\"serve\":2}", 19);
    ASSERT_TRUE(a.Claim("m2"));
    ASSERT_TRUE(a.SaveState("m2", state));
    // A stops renewing, as when it is killed: the match waits to be claimed.
    ASSERT_TRUE(Eventually([&] { return b.Orphans() == std::vector<std::string>{"m2"}; }));
    EXPECT_EQ(b.Owner("m2"), "");

    ASSERT_TRUE(b.Claim("m2"));
    EXPECT_EQ(b.LoadState("m2"), state);
    EXPECT_TRUE(b.Orphans().empty());
    // A, back from a stall, has lost it: it can write nothing over B.
    EXPECT_FALSE(a.Renew("m2"));
    EXPECT_FALSE(a.SaveState("m2", "stale"));
    EXPECT_FALSE(a.Finish("m2"));
    EXPECT_FALSE(a.Claim("m2"));
    EXPECT_EQ(b.LoadState("m2"), state);
    EXPECT_TRUE(b.SaveState("m2", "rally 5"));
    EXPECT_EQ(a.LoadState("m2"), "rally 5");
}

TEST_F(MatchOwnershipTest, AMatchWhoseStateRanOutIsForgotten) {
    MatchOwnership a(linkA_, Keys(), idA_, {.lease = 100ms, .stateLifetime = 200ms});
    ASSERT_TRUE(a.Claim("m3"));
    ASSERT_TRUE(a.SaveState("m3", "x"));
    ASSERT_TRUE(Eventually([&] { return !a.LoadState("m3"); }));
    EXPECT_TRUE(a.Orphans().empty());
    EXPECT_EQ(linkA_.Command({"SCARD", Keys().Matches()}).integer, 0);
}

}  // namespace
