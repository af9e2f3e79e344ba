// The in-match challenge alert: ten seconds of life on real time, acceptance
// with and without the coins for the stake, declining in an online match.

#include "UiFixture.h"
#include "engine/Runtime.h"
#include "ui/AlertBox.h"

namespace {

using engine::Json;

// Set count and stake arrive as strings. The stake of 500 is the limit that the two acceptance
// tests sit on, with 500 and 499 coins.
const char* kChallenge =
    R"({"comp":{"_id":"c-42","pp":"https://p.example/c.png","un":"Sam"},"type":"5","coins":"500"})";

class AlertBoxTest : public UiFixture {
  protected:
    // The list owns the alert and drops it when it closes, so the tests stop using the returned
    // reference once size() has fallen to 0.
    AlertBox& Alert(const char* data = kChallenge) {
        engine::ui::Node& node = Panel("Alert", {"Picture", "SenderName", "AlertDetail",
                                                 "Coinvalue", "not_Enough", "Accept", "Reject"});
        return popups_.Add<AlertBox>(node, Json::parse(data));
    }
    PopupList popups_;
};

TEST_F(AlertBoxTest, ShowsTheChallengerAndKeepsIt) {
    AlertBox& alert = Alert();
    EXPECT_EQ(gs_->HthChallangePlaying.ID, "c-42");
    EXPECT_EQ(gs_->HthChallangePlaying.Set, "5");
    EXPECT_EQ(gs_->HthChallangePlaying.bet_coin, "500");
    EXPECT_EQ(alert.SenderName.text->value, "Sam");
    EXPECT_EQ(alert.AlertDetail.text->value, "5 Set.");
    EXPECT_EQ(alert.Coinvalue.text->value, "500");
}

TEST_F(AlertBoxTest, UnansweredItGoesAfterTenSecondsEvenWhilePaused) {
    Alert();
    // Scaled time now stands still, so the alert can run out on real time alone. The two checks at
    // 9.8 s and 10.2 s bracket the ten seconds. The scale is global and is set back at the end.
    engine::Time::setTimeScale(0);
    Seconds(9.8f);
    EXPECT_EQ(popups_.size(), 1u);
    Seconds(0.4f);
    EXPECT_EQ(popups_.size(), 0u);
    EXPECT_TRUE(sent().empty());
    engine::Time::setTimeScale(1);
}

TEST_F(AlertBoxTest, AcceptWithEnoughCoinsGoesToTheLobby) {
    // Exactly the stake: equality has to count as enough. The tournament flag starts as true so
    // that the later false proves the acceptance cleared it.
    gs_->userInfo.Coins = "500";
    gs_->isTournament = true;
    AlertBox& alert = Alert();
    alert.OnAlertBtnClick("Accept");
    EXPECT_TRUE(gs_->isAcceptReqFromPlaying);
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_TRUE(sent().empty());
    // The alert is looked for after two frames, not straight after the click, to give the list
    // time to remove it.
    Frames(2);
    EXPECT_EQ(popups_.size(), 0u);
}

TEST_F(AlertBoxTest, AcceptWithoutEnoughCoinsShowsTheNotEnoughPanelAndSendsNothing) {
    // One coin short of the stake, the closest case that must be refused.
    gs_->userInfo.Coins = "499";
    AlertBox& alert = Alert();
    engine::ui::Node& panel = alert.not_Enough;
    alert.OnAlertBtnClick("Accept");
    EXPECT_FALSE(gs_->isAcceptReqFromPlaying);
    engine::Time::setTimeScale(0);  // the panel runs on real time
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(panel.localScale.x, 1);
    // The time adds up from the click: 0.5 s fully open, 2.5 s still there, 2.85 s shrinking, 3.1
    // s gone.
    Seconds(2.0f);
    EXPECT_EQ(popups_.size(), 1u);
    Seconds(0.35f);  // 2.85 s: shrinking since 2.6 s
    EXPECT_EQ(popups_.size(), 1u);
    EXPECT_LT(panel.localScale.x, 1);
    Seconds(0.25f);
    EXPECT_EQ(popups_.size(), 0u);
    EXPECT_TRUE(sent().empty());
    EXPECT_NE(gs_->NextScene, "TableTennis");
    engine::Time::setTimeScale(1);
}

TEST_F(AlertBoxTest, DecliningInAnOnlineMatchSendsTheChallengerOnly) {
    gs_->gameMode = GameMode::Online;
    Alert().OnAlertBtnClick("Reject");
    // The request names the challenger but has no "type", unlike the one sent when a challenge is
    // declined from the banner.
    EXPECT_EQ(lastSent(), Json::parse(R"({"en":"CFPR","data":{"rUserId":"c-42"}})"));
    Frames(2);
    EXPECT_EQ(popups_.size(), 0u);
}

TEST_F(AlertBoxTest, DecliningOfflineSendsNothing) {
    // The click is the same as in the online test; the game mode alone decides that no request
    // goes out.
    gs_->gameMode = GameMode::Offline;
    Alert().OnAlertBtnClick("Reject");
    EXPECT_TRUE(sent().empty());
}

TEST_F(AlertBoxTest, ABrokenMessageClosesTheAlertQuietly) {
    // The message has no "_id", "un" or "coins". The stored challenge must keep an empty ID, and
    // the alert must leave without an answer being sent.
    Alert(R"({"comp":{"pp":"x"},"type":"1"})");
    EXPECT_EQ(gs_->HthChallangePlaying.ID, "");
    Frames(2);
    EXPECT_EQ(popups_.size(), 0u);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
