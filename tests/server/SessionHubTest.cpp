#include <gtest/gtest.h>

#include "FakeLink.h"
#include "server/SessionHub.h"

namespace {

using testing_support::FakeLink;

TEST(SessionHub, BindsEachPlayerToOneSession) {
    server::SessionHub hub;
    auto a = std::make_shared<FakeLink>(), b = std::make_shared<FakeLink>();
    hub.Add("a", a);
    hub.Add("b", b);
    EXPECT_EQ(hub.Count(), 2u);
    EXPECT_FALSE(hub.PlayerOf("a"));
    EXPECT_EQ(hub.BindPlayer("a", 7), "");
    EXPECT_EQ(hub.PlayerOf("a"), 7);
    EXPECT_EQ(hub.SessionOf(7), "a");
    // The same player signs in elsewhere: the older session loses it.
    EXPECT_EQ(hub.BindPlayer("b", 7), "a");
    EXPECT_FALSE(hub.PlayerOf("a"));
    EXPECT_EQ(hub.PlayerOf("b"), 7);
    EXPECT_EQ(hub.SessionOf(7), "b");
    // A session that changes player frees the old one.
    EXPECT_EQ(hub.BindPlayer("b", 8), "");
    EXPECT_EQ(hub.SessionOf(7), "");
    EXPECT_EQ(hub.SessionOf(8), "b");
    // Unknown sessions bind nothing.
    EXPECT_EQ(hub.BindPlayer("zzz", 9), "");
    EXPECT_EQ(hub.SessionOf(9), "");
}

TEST(SessionHub, DeliversByPlayerAndForgetsRemovedSessions) {
    server::SessionHub hub;
    auto a = std::make_shared<FakeLink>();
    hub.Add("a", a);
    hub.BindPlayer("a", 3);
    EXPECT_TRUE(hub.SendToPlayer(3, {{"en", "update_coins"}}));
    EXPECT_TRUE(hub.SendToSession("a", {{"en", "config"}}));
    ASSERT_EQ(a->delivered.size(), 2u);
    EXPECT_EQ(a->delivered[0]["en"], "update_coins");
    hub.Remove("a");
    EXPECT_FALSE(hub.SendToPlayer(3, {{"en", "x"}}));
    EXPECT_FALSE(hub.SendToSession("a", {{"en", "x"}}));
    EXPECT_EQ(hub.SessionOf(3), "");
    EXPECT_EQ(hub.Count(), 0u);
    EXPECT_TRUE(hub.WaitUntilEmpty(std::chrono::milliseconds(0)));
}

TEST(SessionHub, ALinkThatIsGoneIsNotUsed) {
    server::SessionHub hub;
    {
        auto gone = std::make_shared<FakeLink>();
        hub.Add("gone", gone);
        hub.BindPlayer("gone", 1);
    }
    EXPECT_FALSE(hub.SendToPlayer(1, {{"en", "x"}}));
    hub.ShutdownAll("bye");  // nothing to tell, nothing breaks
}

TEST(SessionHub, ShutdownAllTellsEverySession) {
    server::SessionHub hub;
    auto a = std::make_shared<FakeLink>(), b = std::make_shared<FakeLink>();
    hub.Add("a", a);
    hub.Add("b", b);
    hub.ShutdownAll("server shutting down");
    EXPECT_EQ(a->shutdowns, std::vector<std::string>{"server shutting down"});
    EXPECT_EQ(b->shutdowns, std::vector<std::string>{"server shutting down"});
    EXPECT_FALSE(hub.WaitUntilEmpty(std::chrono::milliseconds(0)));
}

}  // namespace
