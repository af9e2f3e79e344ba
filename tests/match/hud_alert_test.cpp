// The alerts made under the overlay during a match: a busy friend's notice
// and a buddy's challenge. Each ends once and nothing of it runs afterwards.

#include "hud_fixture.h"
#include "match/AlertBox.h"
#include "match/BusyFriendAlert.h"

namespace {

using hud_test::TextOf;

class HudAlerts : public hud_test::HudFixture {
  protected:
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
    engine::Json data = engine::Json::parse(R"({"un": "Ravi"})");
    BusyFriendAlert& alert = hud_->ShowBusyFrndAlert(data);
    EXPECT_EQ(alert.senderName, "Ravi");
    EXPECT_EQ(alert.transBox.localScale.x, 0);
    EXPECT_EQ(AlertNodes(), 1);
    Run(0.7f);
    EXPECT_FLOAT_EQ(alert.transBox.localScale.x, 0.5f);
    Run(2.2f);
    EXPECT_EQ(AlertNodes(), 1);
    Run(0.3f);
    EXPECT_EQ(AlertNodes(), 0);
    EXPECT_EQ(hud_->alerts().size(), 0u);
}

TEST_F(HudAlerts, BusyFriendNoticeWithItsOkShownWaitsForOk) {
    Make();
    layout_.root();  // the template's OK starts hidden; show it on this copy
    BusyFriendAlert& alert = hud_->ShowBusyFrndAlert(engine::Json::object());
    alert.Part("OkBtn").SetActive(true);
    Run(4.f);
    EXPECT_EQ(AlertNodes(), 1);
    sounds.clear();
    alert.OnButtonClick("OK");
    alert.OnButtonClick("OK");  // the second tap does nothing
    EXPECT_EQ(sounds, (std::vector<std::string>{"sfx0"}));
    Run(0.6f);
    EXPECT_EQ(alert.transBox.localScale.x, 0);
    Run(0.5f);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, ChallengeShowsTheChallengerAndEndsAfterTenSeconds) {
    Make();
    AlertBox* alert = hud_->ShowChallengeAlert(Challenge());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(TextOf(alert->SenderName), "Asha");
    EXPECT_EQ(TextOf(alert->AlertDetail), "3 Set.");
    EXPECT_EQ(TextOf(alert->Coinvalue), "100");
    EXPECT_EQ(alert->loader.image->sprite, "Useravtar/4");
    EXPECT_EQ(gs_->HthChallangePlaying.ID, "buddy-1");
    EXPECT_EQ(gs_->HthChallangePlaying.Set, "3");
    EXPECT_EQ(gs_->HthChallangePlaying.bet_coin, "100");
    Run(9.9f);
    EXPECT_EQ(AlertNodes(), 1);
    Run(0.2f);
    EXPECT_EQ(AlertNodes(), 0);
    EXPECT_TRUE(sent.empty());  // an unanswered challenge sends nothing
}

TEST_F(HudAlerts, ChallengeWithAMissingFieldShowsNothing) {
    Make();
    engine::Json data = Challenge();
    data.erase("type");
    EXPECT_EQ(hud_->ShowChallengeAlert(data), nullptr);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, AcceptingWithEnoughCoinsGoesToTheLobby) {
    gs_->userInfo.Coins = "250";
    gs_->isTournament = true;
    Make();
    AlertBox* alert = hud_->ShowChallengeAlert(Challenge("100"));
    alert->OnAlertBtnClick("Accept");
    EXPECT_TRUE(gs_->isAcceptReqFromPlaying);
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_TRUE(alert->destroyed());
    Run(0.05f);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, AcceptingWithoutEnoughCoinsShowsThePanelThenEnds) {
    gs_->userInfo.Coins = "50";
    Make();
    AlertBox* alert = hud_->ShowChallengeAlert(Challenge("100"));
    alert->OnAlertBtnClick("Accept");
    EXPECT_FALSE(gs_->isAcceptReqFromPlaying);
    Run(1.0f);
    EXPECT_FLOAT_EQ(alert->not_Enough.localScale.x, 1);
    Run(2.5f);
    EXPECT_EQ(AlertNodes(), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(HudAlerts, TimeOutDuringTheNotEnoughSequenceEndsTheAlertExactlyOnce) {
    gs_->userInfo.Coins = "0";
    Make();
    AlertBox* alert = hud_->ShowChallengeAlert(Challenge("100"));
    Run(8.5f);
    alert->OnAlertBtnClick("Accept");  // its sequence needs 3 s, the time-out comes at 10 s
    Run(2.f);
    EXPECT_EQ(AlertNodes(), 0);
    EXPECT_EQ(hud_->alerts().dropped(), 1);
    EXPECT_EQ(hud_->alerts().droppedDestructions(), 1);
    Run(3.f);  // the rest of the sequence never runs on the ended box
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, DecliningOnlineTellsTheChallenger) {
    gs_->gameMode = GameMode::Online;
    Make();
    AlertBox* alert = hud_->ShowChallengeAlert(Challenge());
    alert->OnAlertBtnClick("Reject");
    alert->OnAlertBtnClick("Accept");  // one answer per alert
    ASSERT_EQ(SentCodes(), (std::vector<std::string>{"CFPR"}));
    EXPECT_EQ(sent[0]["data"], (engine::Json{{"rUserId", "buddy-1"}}));
    EXPECT_FALSE(gs_->isAcceptReqFromPlaying);
}

TEST_F(HudAlerts, DecliningOfflineSendsNothing) {
    Make();
    hud_->ShowChallengeAlert(Challenge())->OnAlertBtnClick("Reject");
    EXPECT_TRUE(sent.empty());
}

TEST_F(HudAlerts, AlertButtonsInTheTreeAnswer) {
    gs_->gameMode = GameMode::Online;
    Make();
    AlertBox* alert = hud_->ShowChallengeAlert(Challenge());
    engine::ui::Node& reject = alert->Part("Reject");
    engine::ui::Handlers::Notify(reject.button->onClick, reject.button->listeners, "");
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"CFPR"}));
    Run(0.05f);
    EXPECT_EQ(AlertNodes(), 0);
}

TEST_F(HudAlerts, LeavingTheSceneWithAlertsOpenIsSafe) {
    Make();
    hud_->ShowBusyFrndAlert(engine::Json::object());
    hud_->ShowChallengeAlert(Challenge());
    Run(0.5f);
    hud_.reset();
    Run(11.f);  // their timers died with them
    SUCCEED();
}

}  // namespace
