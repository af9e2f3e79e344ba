// The screen event bus: OpenScreen shows exactly the named screen, destroyed
// screens are never called, and handlers may change the subscriptions or raise
// again while an event is being raised.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/TennisEventManager.h"

namespace {

// A lobby screen as the bus sees it: listens while enabled, shows itself for
// its own name and hides itself otherwise.
class FakeScreen : public engine::Object {
  public:
    explicit FakeScreen(std::string name) : name_(std::move(name)) { Enable(); }

    void Enable() {
        // Capturing this relies on the bus tying the subscription to *this as its owner, so that
        // the callback ends with the screen. Each event sets shown to true or false, so the screen
        // also hides when another name is raised.
        TennisEventManager::OnOpenUIScreen.Subscribe(*this, [this](const std::string& scr) {
            ++calls;
            shown = TennisEventManager::IsScreenFor(name_, scr);
        });
    }
    void Disable() { TennisEventManager::OnOpenUIScreen.Unsubscribe(*this); }

    bool shown = false;
    int calls = 0;

  private:
    std::string name_;
};

// The events belong to TennisEventManager and not to a test, so a subscription could outlast the
// test that made it; CoreFixture::TearDown calls ClearAll to drop what is left.
class EventBus : public CoreFixture {};

TEST_F(EventBus, OpenScreenShowsExactlyTheNamedScreen) {
    FakeScreen dashboard("DashBoard"), store("Store"), inbox("Inbox");
    struct Row {
        const char* name;
        bool dashboard, store, inbox;
    };
    // The rows run in order against the same three screens, so each also checks that the earlier
    // screen is gone: "Store" shows store, then "DashBoard" must hide it again.
    const std::vector<Row> rows = {
        {"Store", false, true, false},      {"DashBoard", true, false, false},
        {"Inbox", false, false, true},      {"None", false, false, false},
        {"Buddies", false, false, false},    // no such screen: every one hides
        {"dashboard", false, false, false},  // names are compared exactly
        {"", false, false, false},
    };
    for (const Row& r : rows) {
        TennisEventManager::OpenScreen(r.name);
        EXPECT_EQ(dashboard.shown, r.dashboard) << r.name;
        EXPECT_EQ(store.shown, r.store) << r.name;
        EXPECT_EQ(inbox.shown, r.inbox) << r.name;
    }
    // A raise reaches the screen even when the name is not its own: seven rows give seven calls.
    EXPECT_EQ(dashboard.calls, static_cast<int>(rows.size()));
}

TEST_F(EventBus, ADestroyedScreenIsNeverCalled) {
    int calls = 0;
    {
        engine::Object screen;
        // The owner is a bare engine::Object, and its death at the closing brace is the only thing
        // that ends this subscription. The counter lives outside the scope so that it can still be
        // read afterwards.
        TennisEventManager::OnUpdateCoins.Subscribe(screen, [&](const std::string&) { ++calls; });
        TennisEventManager::UpdateCoins("10");
        EXPECT_EQ(calls, 1);
    }
    TennisEventManager::UpdateCoins("20");
    EXPECT_EQ(calls, 1);
    // The dead subscription must not just be skipped, it must no longer be counted either.
    EXPECT_EQ(TennisEventManager::OnUpdateCoins.Count(), 0u);
}

TEST_F(EventBus, ADisabledScreenReceivesNothing) {
    FakeScreen dashboard("DashBoard");
    dashboard.Disable();
    TennisEventManager::OpenScreen("DashBoard");
    EXPECT_EQ(dashboard.calls, 0);
    dashboard.Enable();
    TennisEventManager::OpenScreen("DashBoard");
    EXPECT_TRUE(dashboard.shown);
}

TEST_F(EventBus, RaisingWithNoSubscriberDoesNothing) {
    TennisEventManager::UpdateCoins("100");
    TennisEventManager::CheckForRejoin();
    TennisEventManager::SetLocalNotification(true);
    TennisEventManager::UpdateUserIcon(Picture{"avatar"});
    EXPECT_EQ(TennisEventManager::OnUpdateCoins.Count(), 0u);
}

TEST_F(EventBus, SubscribersAreCalledInSubscriptionOrderWithTheirArgument) {
    engine::Object a, b;
    std::vector<std::string> seen;
    TennisEventManager::OnUpdateUserName.Subscribe(
        a, [&](const std::string& n) { seen.push_back("a:" + n); });
    TennisEventManager::OnUpdateUserName.Subscribe(
        b, [&](const std::string& n) { seen.push_back("b:" + n); });
    TennisEventManager::UpdateUserName("Ann");
    EXPECT_EQ(seen, (std::vector<std::string>{"a:Ann", "b:Ann"}));

    bool notify = false;
    Picture icon;
    int rejoinChecks = 0;
    TennisEventManager::OnSetLocalNotification.Subscribe(a, [&](const bool& v) { notify = v; });
    TennisEventManager::OnUpdateUserIcon.Subscribe(a, [&](const Picture& p) { icon = p; });
    TennisEventManager::OnCheckRejoin.Subscribe(a, [&] { ++rejoinChecks; });
    TennisEventManager::SetLocalNotification(true);
    TennisEventManager::UpdateUserIcon(Picture{"pic-7"});
    TennisEventManager::CheckForRejoin();
    EXPECT_TRUE(notify);
    EXPECT_EQ(icon.key, "pic-7");
    EXPECT_EQ(rejoinChecks, 1);
}

TEST_F(EventBus, EveryEventReachesItsSubscriber) {
    engine::Object owner;
    int count = 0;
    // One counter serves six events, each raised once, so an event that reached nobody would leave
    // the count short of 6.
    auto text = [&](const std::string&) { ++count; };
    auto none = [&] { ++count; };
    TennisEventManager::OnDisableCellsPC.Subscribe(owner, text);
    TennisEventManager::OnDeSelectCellsPC.Subscribe(owner, text);
    TennisEventManager::OnCheckReMatch.Subscribe(owner, none);
    TennisEventManager::OnRematchTimeOut.Subscribe(owner, none);
    TennisEventManager::OnUserPicLoaded.Subscribe(owner, none);
    TennisEventManager::OnOppPicLoaded.Subscribe(owner, none);
    TennisEventManager::DisableCellPC("x");
    TennisEventManager::DeselectCellPC("y");
    TennisEventManager::CheckForReMatch();
    TennisEventManager::RematchTimeOut();
    TennisEventManager::UserPicLoaded();
    TennisEventManager::OppPicLoaded();
    EXPECT_EQ(count, 6);
}

TEST_F(EventBus, AHandlerUnsubscribingALaterOneStopsIt) {
    engine::Object first, second;
    int secondCalls = 0;
    // first runs before second because it subscribed first, so second is removed while the raise
    // is still on its way to it. The second OpenScreen repeats the Unsubscribe when nothing is
    // left to remove.
    TennisEventManager::OnOpenUIScreen.Subscribe(
        first, [&](const std::string&) { TennisEventManager::OnOpenUIScreen.Unsubscribe(second); });
    TennisEventManager::OnOpenUIScreen.Subscribe(second,
                                                 [&](const std::string&) { ++secondCalls; });
    TennisEventManager::OpenScreen("Store");
    TennisEventManager::OpenScreen("Store");
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(EventBus, AHandlerDestroyingALaterScreenStopsIt) {
    engine::Object first;
    auto later = std::make_unique<engine::Object>();
    int laterCalls = 0;
    // The handler destroys the owner of the next subscription in mid-raise. The owner's lifetime
    // therefore has to be checked just before each call, not once at the start of the raise.
    TennisEventManager::OnOpenUIScreen.Subscribe(first, [&](const std::string&) { later.reset(); });
    TennisEventManager::OnOpenUIScreen.Subscribe(*later, [&](const std::string&) { ++laterCalls; });
    TennisEventManager::OpenScreen("Store");
    EXPECT_EQ(later, nullptr);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(TennisEventManager::OnOpenUIScreen.Count(), 1u);
}

TEST_F(EventBus, AHandlerMayUnsubscribeItselfAndSubscribeOthers) {
    engine::Object owner, added;
    int selfCalls = 0, addedCalls = 0;
    SubscriptionId self = 0;
    // The handler reads self through a reference: the id is assigned when Subscribe returns, which
    // is before the first raise. Because it removes itself there, the second raise calls only the
    // handler of added.
    self = TennisEventManager::OnUpdateCoins.Subscribe(owner, [&](const std::string&) {
        ++selfCalls;
        TennisEventManager::OnUpdateCoins.Unsubscribe(self);
        TennisEventManager::OnUpdateCoins.Subscribe(added,
                                                    [&](const std::string&) { ++addedCalls; });
    });
    TennisEventManager::UpdateCoins("1");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 0);  // added during the raise: first called by the next one
    TennisEventManager::UpdateCoins("2");
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(addedCalls, 1);
}

TEST_F(EventBus, AHandlerMayRaiseAgain) {
    FakeScreen store("Store"), dashboard("DashBoard");
    engine::Object redirect;
    int depth = 0;
    // Whoever opens the store is sent on to the dashboard.
    TennisEventManager::OnOpenUIScreen.Subscribe(redirect, [&](const std::string& scr) {
        // The counter allows one redirect. The nested "DashBoard" already fails the name
        // comparison, so depth is not raised again and ends at 1.
        if (scr == "Store" && depth++ == 0) TennisEventManager::OpenScreen("DashBoard");
    });
    TennisEventManager::OpenScreen("Store");
    // Both screens saw both names, the nested raise last: the dashboard is shown.
    EXPECT_EQ(store.calls, 2);
    // redirect subscribed last, so both screens handle "Store" before the nested "DashBoard"
    // starts; that second pass hides store and shows dashboard, which makes two calls each.
    EXPECT_EQ(dashboard.calls, 2);
    EXPECT_FALSE(store.shown);
    EXPECT_TRUE(dashboard.shown);
    EXPECT_EQ(depth, 1);
}

TEST_F(EventBus, TheArgumentIsCopiedBeforeTheFirstHandler) {
    engine::Object a, b;
    std::string window = "Setting";
    std::string seenByB;
    TennisEventManager::OnOpenUIScreen.Subscribe(a, [&](const std::string&) { window = "Store"; });
    TennisEventManager::OnOpenUIScreen.Subscribe(b, [&](const std::string& s) { seenByB = s; });
    // window itself is passed, and the handler of a changes it before b runs. If the handlers got
    // a reference to it, b would see "Store".
    TennisEventManager::OnOpenUIScreen.Raise(window);
    EXPECT_EQ(seenByB, "Setting");
}

TEST_F(EventBus, UnsubscribeByIdLeavesTheOwnersOtherSubscriptions) {
    engine::Object owner;
    int one = 0, two = 0;
    SubscriptionId first =
        TennisEventManager::OnUpdateCoins.Subscribe(owner, [&](const std::string&) { ++one; });
    TennisEventManager::OnUpdateCoins.Subscribe(owner, [&](const std::string&) { ++two; });
    // Both subscriptions have the same owner, so only the id returned by Subscribe tells them
    // apart.
    TennisEventManager::OnUpdateCoins.Unsubscribe(first);
    TennisEventManager::UpdateCoins("5");
    EXPECT_EQ(one, 0);
    EXPECT_EQ(two, 1);
    EXPECT_EQ(TennisEventManager::OnUpdateCoins.Count(), 1u);
}

}  // namespace
