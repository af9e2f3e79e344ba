// The result screen's buttons online and the rematch agreed by both sides.

#include "result_fixture.h"

namespace {

using result_test::HthrData;
using result_test::TextOf;

// Each test starts on a drawn online win with no time passed, so the steps the result screen
// delays, such as coins and the button swap, are still pending.
class RematchTest : public result_test::ScreensFixture {
  protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        gs_->gameMode = GameMode::Online;
        // The 3 and 250 given here come back as the texts "3" and "250" in the rematch request.
        gs_->StartNewMatch(GameMode::Online, 3, 250);
        gs_->curInningInfo.OppID = "rival-id";
        Make();
        result().OnCheckFinalStatus(HthrData("win", "3"));
        // Leaves just what the test's own taps send and play.
        sent.clear();
        sounds.clear();
    }
    ReMatch& rematch() { return *ReMatch::Inst; }
};

// Online, the tap gives up the right to rejoin at once but leaves the scene alone, unlike offline,
// where Home asks for "Menu" itself.
TEST_F(RematchTest, HomeOnlineSendsHomeOnceAndWaitsForTheServer) {
    gs_->isCanRejoin = true;
    result().OnHomeBtnClick("home");
    result().OnHomeBtnClick("home");
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"HOME"}));
    EXPECT_TRUE(sent[0]["data"].empty());
    EXPECT_FALSE(gs_->isCanRejoin);
    EXPECT_EQ(gs_->PrevMatch, 0);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
}

TEST_F(RematchTest, NewMatchGoesToTheLobbyForAFreshBet) {
    EXPECT_TRUE(engine::ui::Handlers::Call("GameResult.OnNewMatchBtnClick", ""));
    EXPECT_TRUE(gs_->isCanStartNewMatch);
    EXPECT_FALSE(gs_->isTournament);
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_EQ(sounds, (std::vector<std::string>{"sfx0"}));
    // Resetting the scene makes a second tap visible if it were to act again.
    gs_->NextScene = "TableTennis";
    result().OnNewMatchBtnClick();  // off after the first tap
    EXPECT_EQ(gs_->NextScene, "TableTennis");
}

TEST_F(RematchTest, RequestCarriesTheMatchSettings) {
    rematch().OnReplay("rematch");
    ASSERT_EQ(SentCodes(), (std::vector<std::string>{"REMATCH"}));
    EXPECT_EQ(
        sent[0]["data"],
        (engine::Json{{"ID", "me"}, {"rUserId", "rival-id"}, {"type", "3"}, {"coins", "250"}}));
    EXPECT_EQ(TextOf(result().UserUI.RematchMsg), "I want to play");
    // The bubble is shown and hidden by scale, 1 or 0, so its active flag is not the thing to
    // check.
    EXPECT_EQ(result().UserUI.RematchMsgObj.localScale.x, 1);
    EXPECT_FALSE(result().BtnUserRematch.active);
    EXPECT_FALSE(result().BtnHome.button->interactable);
    EXPECT_TRUE(rematch().isRematchClicked);
}

// The delay runs from the agreement, not from the player's tap: two seconds of waiting change
// nothing, then 0.9 s after the answer the scene still stands and at 1.1 s it changes.
TEST_F(RematchTest, BothTapStartsOneSecondAfterTheLaterRequest) {
    rematch().OnReplay("rematch");
    Run(2.f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    rematch().OnReplayByOpp(1);
    EXPECT_TRUE(gs_->curInningInfo.isgotRematch);
    Run(0.9f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    Run(0.2f);
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"REMATCH"}));  // no HOME
}

TEST_F(RematchTest, ARepeatedAgreementStartsTheRematchOnce) {
    rematch().OnReplay("rematch");
    rematch().OnReplayByOpp(1);
    Run(0.5f);
    // Half a second into the countdown. The first timer must still finish at 1 s, so 0.5 + 0.6 =
    // 1.1 s reaches "Menu"; a second timer would fire at 1.5 s, within the last Run below.
    rematch().OnReplayByOpp(1);
    Run(0.6f);
    EXPECT_EQ(gs_->NextScene, "Menu");
    gs_->NextScene = "TableTennis";
    Run(1.5f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");  // no second load
}

// isgotRematch means that both sides agreed, so the opponent's request alone leaves it off, and
// the player's later tap turns it on and starts the countdown.
TEST_F(RematchTest, OpponentFirstOnlyShowsItsBubbleUntilThePlayerTaps) {
    rematch().OnReplayByOpp(1);
    EXPECT_EQ(TextOf(result().OPPUI.RematchMsg), "I want to play");
    Run(3.f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    EXPECT_FALSE(gs_->curInningInfo.isgotRematch);
    rematch().OnReplay("rematch");
    EXPECT_TRUE(gs_->curInningInfo.isgotRematch);
    Run(1.1f);
    EXPECT_EQ(gs_->NextScene, "Menu");
}

// An answer of -1 is a refusal. It undoes what asking did, giving Home back, and settles the old
// match so that it cannot be rejoined.
TEST_F(RematchTest, RefusalAfterAskingOffersANewMatch) {
    gs_->isCanRejoin = true;
    rematch().OnReplay("rematch");
    rematch().OnReplayByOpp(-1);
    EXPECT_EQ(TextOf(result().OPPUI.RematchMsg), "I'm busy now");
    EXPECT_FALSE(result().BtnUserRematch.active);
    EXPECT_TRUE(result().BtnNewMatch.active);
    EXPECT_TRUE(result().BtnHome.button->interactable);
    EXPECT_FALSE(gs_->curInningInfo.isgotRematch);
    EXPECT_FALSE(gs_->isCanRejoin);
    EXPECT_EQ(gs_->PrevMatch, 0);
    Run(2.f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");  // no scene change
}

// The "busy" bubble answers a question, so it needs the player to have asked; the new match button
// appears either way.
TEST_F(RematchTest, RefusalBeforeAskingShowsNoBubble) {
    rematch().OnReplayByOpp(-1);
    EXPECT_EQ(result().OPPUI.RematchMsgObj.localScale.x, 0);
    EXPECT_TRUE(result().BtnNewMatch.active);
}

// Called directly, with isgotRematch off, it tells the server the player is leaving before going
// to the lobby. After an agreement no HOME goes out, as the test of both taps checks.
TEST_F(RematchTest, StartWithoutAgreementSendsHome) {
    rematch().StartRematch();
    EXPECT_EQ(SentCodes(), (std::vector<std::string>{"HOME"}));
    EXPECT_EQ(gs_->NextScene, "Menu");
}

}  // namespace
