// The alerts the overlay makes during a match: a busy friend's notice and a
// buddy's challenge, made from the match layout's templates under the
// overlay. Each ends once and nothing of it runs afterwards.

#include "hud_fixture.h"
#include "ui/AlertBox.h"
#include "ui/BusyAlertBox.h"
#include "ui/ServerRequests.h"

namespace {

using hud_test::TextOf;

// Opens the overlay's two in-match alerts on the manual clock and counts the boxes left in the
// node tree. Request recording starts once the base fixture is up and stops before the base
// destroys the overlay. A test sets the global state first, calls Make, opens an alert through
// hud_ and steps time with Run; it does not touch the returned reference after the box has ended.
class HudAlerts : public hud_test::HudFixture {
  protected:
    void SetUp() override {
        HudFixture::SetUp();
        ServerRequests::StartRecording();
    }
    void TearDown() override {
        ServerRequests::StopRecording();
        HudFixture::TearDown();
    }
    // Counts both kinds of box among the direct children of the overlay's node, so a result of 0
    // means neither kind is left.
    int AlertNodes() const {
        int n = 0;
        for (const auto& child : hud_->_trans.children())
            if (child->name == "BusyFrndAlert" || child->name == "AlertBox") ++n;
        return n;
    }
    static engine::Json Challenge(std::string coins = "100") {
        engine::Json d = engine::Json::parse(
            R"({"comp": {"_id": "buddy-1", "un": "Asha", "pp": "images/user_avatar/4.png"},
                "type": "3"})");
        d["coins"] = coins;
        return d;
    }
};

TEST_F(HudAlerts, BusyFriendNoticeOpensToHalfSizeAndClosesItselfAfterThreeSeconds) {
    Make();
    BusyAlertBox& alert = hud_->ShowBusyFrndAlert(engine::Json::parse(R"({"un": "Ravi"})"));
    EXPECT_EQ(alert.senderName, "Ravi");
    EXPECT_EQ(alert.title(), "Busy");  // the template's texts
    EXPECT_FALSE(alert.okShown());
    EXPECT_EQ(alert.transBox.localScale.x, 0);
    EXPECT_EQ(AlertNodes(), 1);
    Run(0.7f);
    EXPECT_FLOAT_EQ(alert.transBox.localScale.x, 0.5f);
    // Reaches 2.9 s, just short of the 3 s limit; the next step reaches 3.2 s, when the box must
    // be gone.
    Run(2.2f);
    EXPECT_EQ(AlertNodes(), 1);
    Run(0.3f);
    EXPECT_EQ(AlertNodes(), 0);
    // The overlay's own list must drop the alert as well as the tree losing its node.
    EXPECT_EQ(hud_->alerts().size(), 0u);
}

TEST_F(HudAlerts, ChallengeShowsTheChallengerAndEndsAfterTenSeconds) {
    Make();
    AlertBox& alert = hud_->ShowChallengeAlert(Challenge());
    EXPECT_EQ(TextOf(alert.SenderName), "Asha");
    EXPECT_EQ(TextOf(alert.AlertDetail), "3 Set.");
    EXPECT_EQ(TextOf(alert.Coinvalue), "100");
    EXPECT_EQ(gs_->HthChallangePlaying.ID, "buddy-1");
    EXPECT_EQ(gs_->HthChallangePlaying.Set, "3");
    EXPECT_EQ(gs_->HthChallangePlaying.bet_coin, "100");
    Run(9.9f);
    EXPECT_EQ(AlertNodes(), 1);
    Run(0.2f);
    EXPECT_EQ(AlertNodes(), 0);
    EXPECT_TRUE(ServerRequests::recorded().empty());  // unanswered: nothing sent
}

TEST_F(HudAlerts, ChallengeWithAMissingFieldClosesAtOnce) {
    Make();
    engine::Json data = Challenge();
    data.erase("type");
    hud_->ShowChallengeAlert(data);
    Run(0.1f);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, AcceptingWithEnoughCoinsGoesToTheLobby) {
    gs_->userInfo.Coins = "250";
    // Set so that the clearing of the flag on acceptance can be seen.
    gs_->isTournament = true;
    Make();
    AlertBox& alert = hud_->ShowChallengeAlert(Challenge("100"));
    alert.OnAlertBtnClick("Accept");
    EXPECT_TRUE(gs_->isAcceptReqFromPlaying);
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_EQ(gs_->NextScene, "Menu");
    Run(0.1f);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, TimeOutDuringTheNotEnoughSequenceEndsTheAlertOnce) {
    gs_->userInfo.Coins = "0";
    Make();
    AlertBox& alert = hud_->ShowChallengeAlert(Challenge("100"));
    Run(8.5f);
    alert.OnAlertBtnClick("Accept");  // its sequence needs 3 s, past the 10 s time-out
    Run(1.0f);
    EXPECT_EQ(AlertNodes(), 1);  // the panel shows; the time-out waits for it
    // Time is now 12.0 s: the time-out came at 10 s and the sequence begun at 8.5 s ended at 11.5
    // s, so both have had their chance to end the box.
    Run(2.5f);
    EXPECT_EQ(AlertNodes(), 0);
    EXPECT_EQ(hud_->alerts().size(), 0u);
    Run(8.f);  // nothing of it runs on the ended box
    EXPECT_FALSE(gs_->isAcceptReqFromPlaying);
}

TEST_F(HudAlerts, DecliningOnlineTellsTheChallenger) {
    gs_->gameMode = GameMode::Online;
    Make();
    AlertBox& alert = hud_->ShowChallengeAlert(Challenge());
    engine::ui::Node& reject = alert.root.Require("Reject");
    // Fires the button's own handlers instead of calling the alert's method, so the wiring of the
    // template is tested too.
    engine::ui::Handlers::Notify(reject.button->onClick, reject.button->listeners, "");
    ASSERT_EQ(ServerRequests::recorded().size(), 1u);
    EXPECT_EQ(ServerRequests::recorded()[0]["en"], "CFPR");
    Run(0.1f);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, LeavingTheSceneWithAlertsOpenIsSafe) {
    Make();
    // An empty object has no "un", so the notice must also open without a sender's name.
    hud_->ShowBusyFrndAlert(engine::Json::object());
    hud_->ShowChallengeAlert(Challenge());
    Run(0.5f);
    hud_.reset();
    // Runs past both the 3 s and the 10 s limit, when a timer left behind would fire on a
    // destroyed box.
    Run(11.f);  // their timers died with them
    EXPECT_EQ(HUDManager::Inst, nullptr);
}

}  // namespace
