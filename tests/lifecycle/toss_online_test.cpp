// The online toss screen with recorded server messages: finding an opponent,
// the server's toss ("TSR", "TSPR") and serve-or-pass ("FINALTABLER"), the
// match hand-over ("GCR"), challenges while the lobby is open, the rematch
// hand-over, and broken messages that stop at their field.

#include "core/PreferenceKeys.h"
#include "lifecycle/MatchEnd.h"
#include "lifecycle/TossRequests.h"
#include "toss_fixture.h"
#include "ui/AlertType.h"

namespace {

using engine::Json;
using toss_test::TextOf;

// Hands recorded server messages straight to the screen's handlers and checks what follows: texts,
// buttons, shared game state and the requests sent back. The player is "me" and the opponent
// "opp-1"; the handlers tell whose turn or win it is by comparing a message's ID with the player's
// own. The match is set up with three sets and a stake of 250, which come back in the requests as
// "3" and "250". FaceToFace brings the screen to the point where the toss messages are expected,
// and Seconds runs the delays between a message and its effect.
class TossOnline : public toss_test::TossFixture {
  protected:
    void SetUp() override {
        TossFixture::SetUp();
        gs_->StartNewMatch(GameMode::Online, 3, 250);
        gs_->OppInfo.Name = "Sam";
        // The hooks are static and these two capture the fixture, so they must not outlive it;
        // TearDown empties them.
        TossSelectionPool::hooks.showConfirmation = [this](int t) { confirmations_.push_back(t); };
        TossSelectionPool::hooks.missingConnection = [this] { ++missing_; };
    }
    // Opens the screen afresh and delivers "PD" with the opponent's picture and name. It carries
    // no user ID, so OppInfo.ID stays empty until a later message supplies it.
    void FaceToFace() {
        OpenAndInit();
        toss_->OnReceivedPlayersData(
            Msg(R"({"en":"PD","data":{"compInfo":{"pp":"https://p.example/s.png","un":"Sam"}}})"));
    }
    std::vector<int> confirmations_;
    int missing_ = 0;
};

TEST_F(TossOnline, OffersFriendsOrARandomOpponent) {
    OpenAndInit();
    Seconds(0.6f);
    EXPECT_TRUE(Shown(toss_->FBFrndz));
    EXPECT_TRUE(Shown(toss_->Globle));
    EXPECT_EQ(TextOf(toss_->instructionTxt), "Select any option to play");
    EXPECT_TRUE(toss_->Devider.active);
    EXPECT_TRUE(toss_->HomeBtn.active);
}

TEST_F(TossOnline, RandomOpponentSendsPROnceAndSearches) {
    OpenAndInit();
    toss_->OnButtonClick("Glob");
    toss_->OnButtonClick("Glob");
    // The second tap must not queue the player twice.
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(lastSent(), Msg(R"({"en":"PR","data":{"speed":1,"type":"3","coins":"250"}})"));
    // Taps on the rest of the screen are locked while the request is out; the home button stays
    // active on its own.
    EXPECT_FALSE(gs_->isCanTouchUI);
    EXPECT_TRUE(toss_->HomeBtn.active);  // the player may leave the queue
    EXPECT_TRUE(toss_->beingMatched());
    Seconds(0.6f);
    EXPECT_TRUE(Shown(toss_->SearchingOpp));
    Seconds(0.2f);
    EXPECT_TRUE(toss_->searching());
    float serveX = toss_->SearchServeIcon.anchoredPosition.x;
    // The two icons move as mirror images about the centre, so their x positions are equal with
    // opposite signs at this moment of the search.
    EXPECT_FLOAT_EQ(toss_->SearchPassIcon.anchoredPosition.x, -serveX);
    // The acknowledgement only keeps taps off.
    gs_->isCanTouchUI = true;
    toss_->OnReceivedPlayingRequestResponse(Msg(R"({"en":"PRR","data":{}})"));
    EXPECT_FALSE(gs_->isCanTouchUI);
}

TEST_F(TossOnline, WithoutAServerTheSearchDoesNotStart) {
    connected_ = false;
    OpenAndInit();
    toss_->OnButtonClick("Glob");
    EXPECT_TRUE(sent().empty());
    // The lost connection is reported through the hook, once, instead of a request being sent.
    // Touch must stay enabled, since no answer will come to unlock it.
    EXPECT_EQ(missing_, 1);
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_TRUE(toss_->HomeBtn.active);  // the player can still leave
    Seconds(1);
    EXPECT_FALSE(toss_->searching());
}

TEST_F(TossOnline, OpponentFoundShowsBothPlayersAndTheStakes) {
    OpenAndInit();
    toss_->OnButtonClick("Glob");
    FaceToFace();
    EXPECT_TRUE(toss_->isOpponentMatch);
    EXPECT_EQ(gs_->OppInfo.Name, "Sam");
    EXPECT_EQ(gs_->OppInfo.PicUrl, "https://p.example/s.png");
    EXPECT_EQ(gs_->curInningInfo.OppName, "Sam");
    EXPECT_EQ(TextOf(toss_->OppNameTxt), "Sam");
    // The stake comes from StartNewMatch, as "PD" itself holds no coins.
    EXPECT_EQ(TextOf(toss_->UserCoinTxt), "250");
    EXPECT_EQ(TextOf(toss_->OppCoinTxt), "250");
    EXPECT_FALSE(toss_->searching());
    EXPECT_TRUE(toss_->HomeBtn.active);  // leaving now asks first
    Seconds(1.1f);
    EXPECT_TRUE(Shown(toss_->User));
    EXPECT_TRUE(Shown(toss_->Opponent));
}

TEST_F(TossOnline, TheTossCallGoesToTheServer) {
    FaceToFace();
    // ID names the player who calls. It is ours here, so rUserId is the other player and becomes
    // OppInfo.ID, the address of the reply.
    toss_->OnReceivedTossSelection(
        Msg(R"({"en":"TSR","data":{"flag":"1","ID":"me","rUserId":"opp-1"}})"));
    EXPECT_EQ(gs_->OppInfo.ID, "opp-1");
    EXPECT_EQ(TextOf(toss_->MsgTxt), "Hey! it's your choice! Please select head or tails.");
    Seconds(0.6f);
    EXPECT_TRUE(Shown(toss_->Heads));
    toss_->OnButtonClick("tail");
    toss_->OnButtonClick("head");  // before the answer: nothing more is sent
    ASSERT_EQ(sent().size(), 1u);
    // Compared twice: with the shared builder, and with the literal message, which would also
    // catch a change inside the builder.
    EXPECT_EQ(lastSent(), requests::TSP("opp-1", "tail", 3));
    EXPECT_EQ(lastSent(),
              Msg(R"({"en":"TSP","data":{"rUserId":"opp-1","select":"tail","type":"3"}})"));
    EXPECT_EQ(TextOf(toss_->MsgTxt), "Processing..please wait");
}

TEST_F(TossOnline, TheOpponentCallsTheToss) {
    FaceToFace();
    toss_->OnReceivedTossSelection(
        Msg(R"({"en":"TSR","data":{"flag":"1","ID":"opp-1","rUserId":"me"}})"));
    EXPECT_EQ(TextOf(toss_->MsgTxt), "Sam is selecting the Toss, Please wait for result");
    // When the opponent calls, rUserId is our own ID and must not be stored as the opponent's.
    EXPECT_EQ(gs_->OppInfo.ID, "");
    Seconds(0.6f);
    EXPECT_FALSE(Shown(toss_->Heads));
}

// One row of the face table: what this phone called (empty when the other one did), the winner's
// ID, the face in the message and the trigger expected on the coin. The face decides when it is
// "head" or "tail"; otherwise, as with "edge", a win gives "Head" and a loss "Tails".
struct FaceCase {
    const char* mySelection;
    const char* winner;
    const char* face;  // nullptr: the server sent none
    const char* trigger;
};

TEST_F(TossOnline, TheCoinLandsOnTheFaceTheServerDrew) {
    const FaceCase cases[] = {
        // The caller's phone and the other phone show the same face, won or lost.
        {"head", "me", "head", "Head"},
        {"head", "opp-1", "tail", "Tails"},
        {"tail", "me", "tail", "Tails"},
        {"tail", "opp-1", "head", "Head"},
        {"", "me", "tail", "Tails"},
        {"", "opp-1", "head", "Head"},
        // Without a face the coin says who won, as the offline toss does.
        {"head", "me", nullptr, "Head"},
        {"head", "opp-1", nullptr, "Tails"},
        {"tail", "opp-1", "edge", "Tails"},
    };
    for (const FaceCase& c : cases) {
        // Set directly instead of by a tap, so a row can also describe the phone that made no
        // call.
        toss_->MySelection = c.mySelection;
        Json msg = Msg(R"({"en":"TSPR","data":{"flag":"1","rUserId":"x"}})");
        msg["data"]["ID"] = c.winner;
        // With nullptr the field is left out of the message altogether, rather than sent as null.
        if (c.face) msg["data"]["face"] = c.face;
        // The screen is not reopened between rows, so each message has to trigger the coin again
        // whatever it showed before.
        toss_->OnReceivedTossSelectionProcessResponse(msg);
        EXPECT_TRUE(toss_->Coin3D.shown());
        EXPECT_EQ(toss_->Coin3D.anim.state(), c.trigger)
            << c.mySelection << " " << c.winner << " " << (c.face ? c.face : "-");
    }
}

// The caller sees the winning text about 3 s after the answer, but the buttons are still missing
// at 5.6 s and present at 6.7 s. A winner who did not call has them by 3.7 s, as the next test
// shows.
TEST_F(TossOnline, AWinnerWhoCalledWaitsThreeSecondsMoreForTheChoice) {
    FaceToFace();
    // Puts the screen in the state a sent call leaves, without going through "TSR" and the tap.
    // The flag is used up when the winning text appears.
    toss_->isSelectedByME = true;
    toss_->MySelection = "head";
    toss_->OnReceivedTossSelectionProcessResponse(
        Msg(R"({"en":"TSPR","data":{"flag":"1","ID":"me","rUserId":"opp-1"}})"));
    EXPECT_TRUE(gs_->isCanTouchUI);
    Seconds(3.1f);
    EXPECT_EQ(TextOf(toss_->MsgTxt),
              "Congratulations! you won the toss, now please select below option.");
    EXPECT_FALSE(toss_->isSelectedByME);
    Seconds(2.5f);
    EXPECT_FALSE(Shown(toss_->Service));
    Seconds(1.1f);
    EXPECT_TRUE(Shown(toss_->Service));
    toss_->OnButtonClick("pass");
    // FaceToFace gave no opponent ID, so the "opp-1" in this request can only come from the
    // rUserId of "TSPR".
    EXPECT_EQ(lastSent(),
              Msg(R"({"en":"FINALTABLE","data":{"rUserId":"opp-1","type":"3","select":"pass"}})"));
    EXPECT_EQ(TextOf(toss_->MsgTxt), "You choose to pass first");
}

TEST_F(TossOnline, AWinnerWhoDidNotCallChoosesAtOnceAfterTheCoin) {
    FaceToFace();
    toss_->OnReceivedTossSelectionProcessResponse(
        Msg(R"({"en":"TSPR","data":{"flag":"1","ID":"me","rUserId":"opp-1"}})"));
    Seconds(3.1f);
    EXPECT_EQ(TextOf(toss_->MsgTxt),
              "Congratulations! opponent lose the toss, now please select below option.");
    Seconds(0.6f);
    EXPECT_TRUE(Shown(toss_->Service));
}

TEST_F(TossOnline, TheLoserWaitsForTheOpponentsChoice) {
    FaceToFace();
    // The ID is ours but the flag is "0", and that counts as a loss: winning takes both our ID and
    // the flag "1".
    toss_->OnReceivedTossSelectionProcessResponse(
        Msg(R"({"en":"TSPR","data":{"flag":"0","ID":"me","rUserId":"x"}})"));
    Seconds(3.1f);
    EXPECT_EQ(TextOf(toss_->MsgTxt),
              "Sam is selecting for service or pass, Please wait for result");
}

struct FinalCase {
    const char* id;
    const char* select;
    const char* text;
};

// The choice belongs to the player named by ID, and the other player gets the opposite: "opp-1"
// choosing "service" means we pass first.
TEST_F(TossOnline, ServeOrPassOutcomeTexts) {
    const FinalCase cases[] = {
        {"me", "service", "You have to serve first"},
        {"me", "pass", "You have to pass first"},
        {"opp-1", "service", "You have to pass first"},
        {"opp-1", "pass", "You have to serve first"},
    };
    for (const FinalCase& c : cases) {
        // Locked again for each row, so the check below proves that this very message unlocks
        // touch.
        gs_->isCanTouchUI = false;
        Json data = Json::object();
        data["ID"] = c.id;
        data["select"] = c.select;
        // This handler takes the inner data object, without the "en" and "data" wrapper the other
        // toss handlers get.
        toss_->OnReceiveFinalTableResponse(data);
        EXPECT_EQ(TextOf(toss_->MsgTxt), c.text) << c.id << " " << c.select;
        EXPECT_TRUE(gs_->isCanTouchUI);
    }
}

// Our own details are in compUserDetail here, so the reader has to match by ID and not by the key.
// In "pac" the order is table, bat, bat colour, and the numbers come both as numbers and as text:
// "2","4" must be read like 3,7.
const char* kGCR = R"({"en":"GCR","data":{
    "userDetail":{"id":"opp-1","un":"Sam","pp":"s.png","cc":"FR","wp":"40","nmp":"12","win":"5",
                  "pac":[3,7,"#00ff00"]},
    "compUserDetail":{"id":"me","un":"Me Myself","pp":"m.png","cc":"IN","wp":"60","nmp":"20",
                      "win":"12","pac":["2","4","#112233"]},
    "is_robot":"false","side":"me","service":"opp-1"}})";

TEST_F(TossOnline, TheMatchHandOverFillsBothPlayersWhicheverObjectIsOurs) {
    FaceToFace();
    toss_->OnReceiveGCR(Msg(kGCR));
    EXPECT_TRUE(Constant::_isLive);
    EXPECT_EQ(gs_->userInfo.ID, "me");
    EXPECT_EQ(gs_->userInfo.Name, "Me Myself");
    EXPECT_EQ(gs_->userInfo.PicUrl, "m.png");
    EXPECT_EQ(gs_->userInfo.Country_flag, "IN");
    EXPECT_EQ(gs_->userInfo.overView.WinProb, "60");
    EXPECT_EQ(gs_->userInfo.overView.Totalmatch, "20");
    EXPECT_EQ(gs_->userInfo.overView.Totalwin, "12");
    EXPECT_EQ(gs_->table, 2);
    EXPECT_EQ(gs_->bat, 4);
    EXPECT_EQ(gs_->batcolor, "#112233");
    EXPECT_EQ(gs_->OppInfo.ID, "opp-1");
    EXPECT_EQ(gs_->OppInfo.Name, "Sam");
    EXPECT_EQ(gs_->OppInfo.overView.Totalwin, "5");
    EXPECT_EQ(gs_->oppbat, 7);
    EXPECT_EQ(gs_->oppbatcolor, "#00ff00");
    // The opponent's bat and its colour are saved in the preferences as well as in the game state,
    // and the two must agree.
    EXPECT_EQ(prefs::GetInt(prefs::Oppbat), 7);
    EXPECT_EQ(prefs::GetString(prefs::Oppbatcolor), "#00ff00");
    EXPECT_EQ(gs_->curInningInfo.OppID, "opp-1");
    // The message says "false" as text, which must be read by its content: a text that is merely
    // not empty would otherwise count as true.
    EXPECT_FALSE(Constant::is_Robot);
    EXPECT_EQ(gs_->gameInfo.Userid, "me");
    EXPECT_EQ(gs_->gameInfo.Oppid, "opp-1");
    // Both flags compare an ID with ours: side is "me", so this one is true, while service is
    // "opp-1", so First_Service is false.
    EXPECT_TRUE(Constant::Serviceside);
    EXPECT_FALSE(Constant::First_Service);
    EXPECT_EQ(gs_->gameMode, GameMode::Online);
    EXPECT_FALSE(toss_->HomeBtn.active);  // the match exists; its scene is on the way
    gs_->NextScene = "Menu";
    Seconds(1.1f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
}

TEST_F(TossOnline, ANewMatchsResultIsShownAfterTheLastOneWasLeft) {
    // The last match was left through the exit box; its result never came.
    gs_->isBacktoLobby = true;
    FaceToFace();
    toss_->OnReceiveGCR(Msg(kGCR));
    // The hand-over has to clear this mark of the abandoned match before a new result arrives; the
    // "HTHR" that follows must then be declared and stored.
    EXPECT_FALSE(gs_->isBacktoLobby);
    ReceiveMatchEnd(Msg(R"({"en":"HTHR","data":{"tournament":false,"type":"win","dpf":true}})"));
    EXPECT_TRUE(gs_->isResultDeclare);
    EXPECT_EQ(gs_->ResData["type"], "win");
}

TEST_F(TossOnline, ARepeatedGCRLoadsTheMatchOnce) {
    FaceToFace();
    toss_->OnReceiveGCR(Msg(kGCR));
    Seconds(0.5f);
    toss_->OnReceiveGCR(Msg(kGCR));
    // 1.1 s after the first message but only 0.6 s after the repeat, so the load keeps the first
    // one's schedule and isn't put off.
    Seconds(0.6f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    gs_->NextScene = "Menu";
    // Long enough for a load started by the repeat to have shown itself.
    Seconds(1.5f);
    EXPECT_EQ(gs_->NextScene, "Menu");  // no second load
}

TEST_F(TossOnline, AGCRWithAMissingFieldStopsThereAndTheScreenStaysUsable) {
    FaceToFace();
    Json msg = Msg(kGCR);
    // "side" is read after the players' details, so the opponent's ID is already stored when
    // reading stops, but no match may be started.
    msg["data"].erase("side");
    toss_->OnReceiveGCR(msg);
    EXPECT_EQ(gs_->OppInfo.ID, "opp-1");  // read before the missing field
    EXPECT_TRUE(toss_->HomeBtn.active);   // no match started: the player can leave
    gs_->NextScene = "Menu";
    Seconds(1.5f);
    EXPECT_EQ(gs_->NextScene, "Menu");  // no match without its settings
    Json bad = Msg(kGCR);
    // A single entry gives the table but no bat and no colour, so reading has to stop inside the
    // player's details.
    bad["data"]["compUserDetail"]["pac"] = Json::array({1});
    toss_->OnReceiveGCR(bad);
    Seconds(1.5f);
    EXPECT_EQ(gs_->NextScene, "Menu");
    // The two failed messages must not use up the one load a match gets, or this complete one
    // would be ignored.
    toss_->OnReceiveGCR(Msg(kGCR));
    Seconds(1.1f);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
}

TEST_F(TossOnline, BrokenTossMessagesStopAtTheirField) {
    FaceToFace();
    toss_->OnReceivedTossSelection(Msg(R"({"en":"TSR","data":{"flag":"1"}})"));
    // Here data is text and not an object, so even looking up a field in it has to fail without
    // harm.
    toss_->OnReceivedTossSelection(Msg(R"({"en":"TSR","data":"oops"})"));
    toss_->OnReceivedTossSelectionProcessResponse(Msg(R"({"en":"TSPR"})"));
    toss_->OnReceiveFinalTableResponse(Msg(R"({"ID":"me"})"));
    // The name is present but the picture is missing; the half message must not replace "Sam" with
    // "X".
    toss_->OnReceivedPlayersData(Msg(R"({"en":"PD","data":{"compInfo":{"un":"X"}}})"));
    EXPECT_EQ(gs_->OppInfo.Name, "Sam");
    // Still usable: a good message works.
    toss_->OnReceivedTossSelection(
        Msg(R"({"en":"TSR","data":{"flag":"1","ID":"me","rUserId":"opp-1"}})"));
    EXPECT_EQ(TextOf(toss_->MsgTxt), "Hey! it's your choice! Please select head or tails.");
}

TEST_F(TossOnline, TheWaitingIndicatorGivesUpAfterFifteenSecondsEvenOverAReset) {
    toss_->ShowWaitingProcess(true);
    EXPECT_EQ(TextOf(toss_->WaitingForRespTxt), "Waiting for opponent response");
    EXPECT_TRUE(Shown(toss_->waitIndicator));
    // Opening the screen resets it, yet neither hides the indicator nor restarts its time: the
    // checks at 14.8 s and 15.2 s are counted from ShowWaitingProcess.
    TennisEventManager::OpenScreen("TossSelection");
    Seconds(14.8f);
    EXPECT_TRUE(Shown(toss_->waitIndicator));
    Seconds(0.4f);
    EXPECT_TRUE(Hidden(toss_->waitIndicator));
    // The blank variant has no time limit: it is still there after 16 s and goes only when hidden
    // explicitly.
    toss_->ShowWaitingProcessBlank();
    EXPECT_EQ(TextOf(toss_->WaitingForRespTxt), "");
    Seconds(16);
    EXPECT_TRUE(Shown(toss_->waitIndicator));
    toss_->ShowWaitingProcess(false);
    EXPECT_TRUE(Hidden(toss_->waitIndicator));
}

// The two messages can arrive in either order, so each leaves its player's ID for the other to
// find: BFRR_ID remembers a busy notice, FPRR_ID a challenge. The second message about the same
// player clears the mark of the first.
TEST_F(TossOnline, ChallengeAndBusyAboutTheSamePlayerTakeEffectOnce) {
    OpenAndInit();
    const char* fprr =
        R"({"en":"FPRR","data":{"comp":{"_id":"c-1","pp":"p","un":"Kim"},"type":"1","coins":"100"}})";
    // "BFRR" first: the busy notice only.
    toss_->OnReceivedBusy(Msg(R"({"en":"BFRR","data":{"ID":"c-1"}})"));
    EXPECT_EQ(confirmations_, std::vector<int>{static_cast<int>(AlertType::Busy)});
    toss_->OnReceivedChallenge(Msg(fprr));
    EXPECT_EQ(gs_->FPRR_ID, "c-1");
    EXPECT_EQ(gs_->BFRR_ID, "");
    // "FPRR" first: no busy notice afterwards.
    confirmations_.clear();
    // Removes what the first order left, so the ID found by the busy message below comes from the
    // new challenge.
    gs_->FPRR_ID.clear();
    toss_->OnReceivedChallenge(Msg(fprr));
    toss_->OnReceivedBusy(Msg(R"({"en":"BFRR","data":{"ID":"c-1"}})"));
    EXPECT_TRUE(confirmations_.empty());
    // The busy message cancels the challenge it matches: "c-1" was stored a moment ago and is
    // gone, with no notice shown.
    EXPECT_EQ(gs_->FPRR_ID, "");
}

// FPRR_ID staying empty is the sign that a challenge was dropped. The tournament flag is switched
// off before the search, so each state has to block the challenge by itself.
TEST_F(TossOnline, ChallengesAreIgnoredWhileMatchedOrInATournament) {
    OpenAndInit();
    const char* fprr =
        R"({"en":"FPRR","data":{"comp":{"_id":"c-2","pp":"p","un":"Kim"},"type":"1","coins":"100"}})";
    gs_->isTournament = true;
    toss_->OnReceivedChallenge(Msg(fprr));
    EXPECT_EQ(gs_->FPRR_ID, "");
    gs_->isTournament = false;
    toss_->OnButtonClick("Glob");
    toss_->OnReceivedChallenge(Msg(fprr));
    EXPECT_EQ(gs_->FPRR_ID, "") << "searching";
    FaceToFace();
    toss_->OnReceivedChallenge(Msg(fprr));
    EXPECT_EQ(gs_->FPRR_ID, "") << "paired";
}

// A cancellation forgets both remembered IDs and the previous match setting, then shows one
// notice. The flag is accepted as the text "true"; a plain false does nothing, so the count stays
// at one.
TEST_F(TossOnline, ACancelledChallengeIsReported) {
    gs_->FPRR_ID = "a";
    gs_->BFRR_ID = "b";
    gs_->SetPrevMatch(1);
    toss_->OnReceivedChallengeCancelled(Msg(R"({"en":"CFPRR","data":{"cancel":"true"}})"));
    EXPECT_EQ(confirmations_, std::vector<int>{static_cast<int>(AlertType::CanclePlayReq)});
    EXPECT_EQ(gs_->PrevMatch, 0);
    EXPECT_EQ(gs_->FPRR_ID, "");
    EXPECT_EQ(gs_->BFRR_ID, "");
    toss_->OnReceivedChallengeCancelled(Msg(R"({"en":"CFPRR","data":{"cancel":false}})"));
    EXPECT_EQ(confirmations_.size(), 1u);
}

TEST_F(TossOnline, TheRematchHandOver) {
    std::string title;
    TossSelectionPool::hooks.setMatchTitle = [&title](const std::string& t) { title = t; };
    // The flag is good for one pass. The first check opens the toss with the sets and stake of the
    // match just played, and the later ones find it cleared and go to the dashboard, or to the
    // tournament screen when one is running.
    gs_->curInningInfo.isgotRematch = true;
    TennisEventManager::CheckForReMatch();
    EXPECT_FALSE(gs_->curInningInfo.isgotRematch);
    EXPECT_EQ(gs_->curInningInfo.targetSets, 3);
    EXPECT_FLOAT_EQ(gs_->curInningInfo.bet_coin, 250);
    EXPECT_EQ(title, "Play Live Match THREE SET");
    EXPECT_EQ(opened_, std::vector<std::string>{"TossSelection"});
    EXPECT_TRUE(toss_->HomeBtn.active);
    EXPECT_TRUE(toss_->isOpponentMatch);  // leaving the rematch asks first
    EXPECT_EQ(TextOf(toss_->OppNameTxt), "Sam");

    opened_.clear();
    TennisEventManager::CheckForReMatch();
    EXPECT_EQ(opened_, std::vector<std::string>{"DashBoard"});
    gs_->isTournament = true;
    TennisEventManager::CheckForReMatch();
    EXPECT_EQ(opened_.back(), "TournamentScreen");
}

// With isTossSelPending set, opening alone is enough: neither Init nor its delay is needed before
// the stake is shown and leaving asks first. The flag is cleared so that the next opening is an
// ordinary one.
TEST_F(TossOnline, AResumedTossGoesStraightToFaceToFace) {
    gs_->isTossSelPending = true;
    TennisEventManager::OpenScreen("TossSelection");
    EXPECT_FALSE(gs_->isTossSelPending);
    EXPECT_TRUE(toss_->HomeBtn.active);
    EXPECT_TRUE(toss_->isOpponentMatch);
    EXPECT_EQ(TextOf(toss_->UserCoinTxt), "250");
}

}  // namespace
