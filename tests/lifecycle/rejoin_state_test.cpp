// The rejoin state "RLRR" after a sign-in: what it sets up, where it leads,
// and that a state leading nowhere (or never coming) still ends in the lobby.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "LobbyStateFixture.h"
#include "core/PreferenceKeys.h"
#include "core/TennisEventManager.h"
#include "lifecycle/RejoinPrevMatch.h"
#include "net/LoginProcess.h"
#include "net/SocketEventReceiver.h"

namespace {

using engine::Json;

// A match of three games for 250 coins, playing, the opponent to serve next.
Json PlayingState() {
    // The fields mix types on purpose of coverage: "winset" and "score" are numbers for the player
    // but strings for the opponent, and "tournament" is the string "false" while other flags are
    // real booleans. The reader has to accept both forms.
    return Json::parse(R"({
        "tournament": "false", "type": "3", "coins": "250",
        "userInfo": {"id": "me", "un": "Player", "pp": "p.png", "cc": "IN", "wp": "55",
                     "winset": 1, "score": 7},
        "compInfo": {"id": "rival", "un": "Rival", "pp": "r.png", "cc": "FR", "wp": "45",
                     "winset": "0", "score": "9"},
        "tsp": false, "rmf": false, "is_robot": false, "rejoin": true,
        "service": "rival", "nst": 3})");
}

// Puts the game in the waiting scene, where a rejoin state normally finds it. Most tests hand the
// state straight to OnRejoinPrevMatch(); after MakeLogin() it can also travel through the
// dispatcher by its event name.
class RejoinState : public lobby_state::LobbyStateFixture {
  protected:
    void SetUp() override {
        SetUpState(3);
        // Back from the background: the waiting scene waits for the server.
        gs_->LoadNextScene("Wait");
        // NextScene is set to the scene already showing, so a value still at "Wait" afterwards
        // means that no scene was chosen.
        gs_->NextScene = "Wait";
        Frames(1);
    }
    void TearDown() override {
        // Reverse of the order in MakeLogin(): the login works on top of the dispatcher and has to
        // go first.
        login_.reset();
        receiver_.reset();
        TearDownState();
    }
    // Gives the load one frame to happen, then sets NextScene to the same name so that the test
    // starts with no scene change pending.
    void InScene(const std::string& name) {
        engine::SceneManager::Inst->LoadScene(name);
        Frames(1);
        gs_->NextScene = name;
    }
    // The dispatcher and the login on top of it, with the rejoin state routed
    // as the game routes it.
    void MakeLogin() {
        // The dispatcher is made before the login that depends on it.
        receiver_ = std::make_unique<SocketEventReceiver>();
        login_ = std::make_unique<LoginProcess>();
        receiver_->Register("RLRR", *receiver_,
                            [](const Json& envelope) { ReceiveRejoinState(envelope); });
    }

    std::unique_ptr<SocketEventReceiver> receiver_;
    std::unique_ptr<LoginProcess> login_;
};

TEST_F(RejoinState, APlayingMatchIsSetUpWithTheServersScoresAndResumedInTheMatchScene) {
    // These flags start at the opposite of what is expected below, so the test shows that the
    // rejoin resets them and does not just find them right.
    gs_->isBacktoLobby = true;  // left the match before this one
    Constant::time_start_stop = true;
    Constant::win_loss = true;
    Constant::Reconnect = true;
    ASSERT_EQ(OnRejoinPrevMatch(PlayingState()), RejoinOutcome::Match);

    EXPECT_EQ(gs_->gameMode, GameMode::Online);
    EXPECT_EQ(gs_->userInfo.Name, "Player");
    EXPECT_EQ(gs_->userInfo.Country_flag, "IN");
    EXPECT_EQ(gs_->userInfo.overView.WinProb, "55");
    EXPECT_EQ(gs_->OppInfo.ID, "rival");
    EXPECT_EQ(gs_->OppInfo.PicUrl, "r.png");
    EXPECT_EQ(gs_->curInningInfo.OppID, "rival");
    EXPECT_EQ(gs_->curInningInfo.OppName, "Rival");
    EXPECT_EQ(gs_->curInningInfo.targetSets, 3);
    // The stake and the number of games arrive as the strings "250" and "3" and are stored as
    // numbers.
    EXPECT_EQ(gs_->curInningInfo.bet_coin, 250);
    EXPECT_TRUE(gs_->curInningInfo.isRejoined);
    // The number of games is kept in two places, and both have to follow the server.
    EXPECT_EQ(gs_->gameInfo.Gameset, 3);
    EXPECT_EQ(gs_->Gameset, 3);
    EXPECT_EQ(prefs::GetInt(prefs::PrevMatch), 1);
    EXPECT_TRUE(gs_->isCanRejoin);
    EXPECT_FALSE(gs_->isBacktoLobby);

    // Both sides' games and points, each from this phone's side.
    const GameInfo& info = gs_->gameInfo;
    EXPECT_EQ(info.Userid, "me");
    EXPECT_EQ(info.Oppid, "rival");
    // "winset" becomes the games won and "score" the points of the current game: 1 and 7 for this
    // player, 0 and 9 for the opponent.
    EXPECT_EQ(info.UserFinalPoint, 1);
    EXPECT_EQ(info.UserScore, 7);
    EXPECT_EQ(info.OppFinalPoint, 0);
    EXPECT_EQ(info.OppScore, 9);

    // The serve count-down, then the server's clock opens the rally.
    EXPECT_EQ(gs_->nextserviceTimer, 3);
    // The value left at true above must be cleared, because a count-down of 3 is still to run. The
    // row without a count-down below expects true.
    EXPECT_FALSE(Constant::time_start_stop);
    // The state names "rival" as server, so the first service is not ours; the row "OwnServe"
    // sends "me" and expects the opposite.
    EXPECT_FALSE(Constant::First_Service);
    EXPECT_TRUE(Constant::re_Join);
    EXPECT_TRUE(Constant::_isLive);
    EXPECT_FALSE(Constant::is_Robot);
    EXPECT_FALSE(Constant::Reconnect);
    EXPECT_FALSE(Constant::win_loss);
    EXPECT_TRUE(Constant::isMoreGameShow);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
}

// One variation of the playing state. Each row edits a fresh copy, names the scene it arrives in
// and gives the outcome and next scene expected. The check has an empty default, so rows with
// nothing more to verify leave it out.
struct Case {
    const char* name;
    const char* from;  // the scene the state arrives in
    std::function<void(Json&)> change;
    RejoinOutcome outcome;
    const char* next;  // GS::NextScene afterwards ("Wait": nothing chosen)
    std::function<void(const GS&)> check = [](const GS&) {};
};

TEST_F(RejoinState, EachStateLeadsWhereItSays) {
    // The rows also fix which field wins. "tsp" alone leads to the toss, but with "rmf" as well it
    // is a rematch. Rows that end as Stopped have a field missing or of the wrong kind, and they
    // must leave NextScene untouched.
    const Case cases[] = {
        {"OwnServe", "Wait", [](Json& d) { d["service"] = "me"; }, RejoinOutcome::Match,
         "TableTennis", [](const GS&) { EXPECT_TRUE(Constant::First_Service); }},
        {"AgainstTheComputer", "Wait", [](Json& d) { d["is_robot"] = true; }, RejoinOutcome::Match,
         "TableTennis", [](const GS&) { EXPECT_TRUE(Constant::is_Robot); }},
        {"NoCountDown", "Wait", [](Json& d) { d.erase("nst"); }, RejoinOutcome::Match,
         "TableTennis",
         [](const GS& gs) {
             // Without "nst" there is nothing to count down, so the timer is 0 and the clock flag
             // is set right away.
             EXPECT_EQ(gs.nextserviceTimer, 0);
             EXPECT_FALSE(Constant::reJoinBatMove);
             EXPECT_TRUE(Constant::time_start_stop);
         }},
        {"TossToResume", "Wait",
         [](Json& d) {
             d["tsp"] = true;
             // A pending toss outranks this flag: with "rejoin" false and "tsp" true the result is
             // still the toss, and the match stays recorded as the previous one.
             d["rejoin"] = false;
         },
         RejoinOutcome::Toss, "Menu",
         [](const GS& gs) {
             EXPECT_TRUE(gs.isTossSelPending);
             EXPECT_EQ(gs.PrevMatch, 1);
             EXPECT_FALSE(Constant::re_Join);
         }},
        {"TossInTheOpenLobby", "Menu", [](Json& d) { d["tsp"] = true; }, RejoinOutcome::Toss,
         "Menu", [](const GS&) {}},
        {"RematchAgreed", "TableTennis", [](Json& d) { d["tsp"] = d["rmf"] = true; },
         RejoinOutcome::Rematch, "Menu",
         [](const GS& gs) { EXPECT_TRUE(gs.curInningInfo.isgotRematch); }},
        {"GoneFromTheWaitingScene", "Wait", [](Json& d) { d["rejoin"] = false; },
         RejoinOutcome::NotRejoined, "Menu",
         [](const GS& gs) {
             // A match the server no longer holds must not be offered again, so the stored match
             // number and the rejoin flags all have to be off.
             EXPECT_EQ(gs.PrevMatch, 0);
             EXPECT_FALSE(gs.isCanRejoin);
             EXPECT_FALSE(gs.curInningInfo.isRejoined);
         }},
        {"GoneFromAStaleMatch", "TableTennis", [](Json& d) { d["rejoin"] = "false"; },
         RejoinOutcome::NotRejoined, "Menu", [](const GS& gs) { EXPECT_EQ(gs.PrevMatch, 0); }},
        {"TournamentWithoutThePlayer", "Wait",
         [](Json& d) {
             // The flag comes as a string here and as a boolean in the next tournament row, and
             // both must count as a tournament. With the player's own entry gone, the state leads
             // to the lobby.
             d["tournament"] = "true";
             d.erase("userInfo");
         },
         RejoinOutcome::Lobby, "Menu", [](const GS& gs) { EXPECT_TRUE(gs.isTournament); }},
        {"TournamentMatch", "Wait",
         [](Json& d) {
             d["tournament"] = true;
             // The round time is what lets a tournament match resume; the row after this one
             // leaves it out and is stopped.
             d["gt"] = 120;
         },
         RejoinOutcome::Match, "TableTennis", [](const GS& gs) { EXPECT_TRUE(gs.isTournament); }},
        {"TournamentWithoutItsRoundTime", "Wait", [](Json& d) { d["tournament"] = "true"; },
         RejoinOutcome::Stopped, "Wait"},
        {"NoServer", "Wait", [](Json& d) { d.erase("service"); }, RejoinOutcome::Stopped, "Wait",
         [](const GS&) { EXPECT_FALSE(Constant::re_Join); }},
        {"PointsNotANumber", "Wait", [](Json& d) { d["compInfo"]["score"] = "nine"; },
         RejoinOutcome::Stopped, "Wait"},
        {"OpponentNotAnObject", "Wait", [](Json& d) { d["compInfo"] = "rival"; },
         RejoinOutcome::Stopped, "Wait"},
        {"CountDownNotANumber", "Wait", [](Json& d) { d["nst"] = Json::array(); },
         RejoinOutcome::Stopped, "Wait"},
        {"NotAnObject", "Wait",
         [](Json& d) {
             d = Json::array({1, 2});
         },
         RejoinOutcome::Stopped, "Wait"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so static flags, stored match and match data are put back
        // before each. Otherwise a row could pass on what the row before it left behind.
        Constant::RestoreInitialValues();
        gs_->SetPrevMatch(0);
        gs_->isTournament = gs_->isTossSelPending = false;
        gs_->curInningInfo = MatchData{};
        InScene(c.from);
        if (std::string(c.from) == "Wait") gs_->NextScene = "Wait";
        Json data = PlayingState();
        c.change(data);
        EXPECT_EQ(OnRejoinPrevMatch(data), c.outcome);
        EXPECT_EQ(gs_->NextScene, c.next);
        c.check(*gs_);
        // A scene chosen is loaded through the waiting scene; none chosen, none loaded.
        Frames(1);
        // When the next scene is the one already showing, nothing is loaded and it stays.
        // Otherwise one frame later the waiting scene is up: going from "TableTennis" to "Menu"
        // shows "Wait" first, while "Menu" to "Menu" stays at "Menu".
        EXPECT_EQ(gs_->GetCurrentScene(), c.next == std::string(c.from) ? c.from : "Wait");
    }
}

// The profile that promised the match and the state that follows it, through
// the dispatcher as the game receives them.
Json Profile() {
    // "rejoin" is true here: this is the promise that makes the login hold back from choosing a
    // scene until the state arrives.
    return Json::parse(R"({"en":"user_data","data":{
        "ult":"guest","id":"me","un":"Player","pp":"","friend":"0","noticount":"0",
        "inboxcount":"0","coins":1000,"rackets":0,"dailybonus":false,"rateus":0,"admincount":0,
        "feedback":false,"rejoin":true,"rfl":"","pac":[1,1,"#d00a0c"],"pushflag":true}})");
}

TEST_F(RejoinState, APromisedStateThatLeadsSomewhereEndsTheLoginsWaitAndABrokenOneDoesNot) {
    // One case of the login's wait: how the promised state is altered and where the game stands
    // when the wait is over.
    struct Wait {
        const char* name;
        std::function<void(Json&)> change;
        const char* after;  // the scene once the login has stopped waiting
    };
    const Wait cases[] = {
        {"Rejoined", [](Json&) {}, "TableTennis"},
        {"ResumedToss", [](Json& d) { d["tsp"] = true; }, "Menu"},
        {"Broken", [](Json& d) { d.erase("service"); }, "Menu"},
    };
    // One login and one dispatcher serve all the cases in turn, so each new profile has to start
    // the wait again.
    MakeLogin();
    for (const Wait& c : cases) {
        SCOPED_TRACE(c.name);
        InScene("Wait");
        gs_->NextScene = "Wait";
        receiver_->ReceiveData(Profile());
        EXPECT_EQ(gs_->NextScene, "Wait");  // the profile waits for the state
        Json data = PlayingState();
        c.change(data);
        // Sent as a whole envelope, so that it takes the "RLRR" route registered in MakeLogin()
        // instead of a direct call.
        receiver_->ReceiveData(Json{{"en", "RLRR"}, {"data", data}});
        // One second past the login's limit, so a wait still running has had time to end. The
        // broken state chooses no scene, and it is this wait that then brings the player to the
        // lobby.
        Seconds(LoginProcess::kRejoinWaitSeconds + 1);
        EXPECT_EQ(gs_->NextScene, c.after);
        // A state that was applied is not undone by the login's wait.
        if (std::string(c.after) == "TableTennis") {
            EXPECT_TRUE(gs_->isCanRejoin);
        }
    }
}

TEST_F(RejoinState, FromTheLobbyTheRejoinNoticeShowsWhileTheMatchLoads) {
    // An object of its own to own the subscription, which is given back by the same object at the
    // end. The callback writes to a local list, so it must not stay subscribed after the test.
    struct Listener : engine::Object {
    } listener;
    std::vector<std::string> opened;
    TennisEventManager::OnOpenUIScreen.Subscribe(
        listener, [&opened](const std::string& name) { opened.push_back(name); });
    ASSERT_EQ(OnRejoinPrevMatch(PlayingState()), RejoinOutcome::Match);  // from the waiting scene
    // The same state from the waiting scene opens no notice. Only in the second call, made from
    // the lobby, does "RejoinAlert" appear, and just once.
    EXPECT_TRUE(opened.empty());
    InScene("Menu");
    ASSERT_EQ(OnRejoinPrevMatch(PlayingState()), RejoinOutcome::Match);
    EXPECT_EQ(opened, std::vector<std::string>{"RejoinAlert"});
    TennisEventManager::OnOpenUIScreen.Unsubscribe(listener);
}

}  // namespace
