// The login's answer "user_data": the fields in order, where a missing one
// stops, the checked customisation, the kept session and the scene it leads to.
#include <gtest/gtest.h>

#include <functional>

#include "core/GS.h"
#include "net/LoginFixture.h"
#include "net/UserDataResponse.h"

namespace {

using engine::Json;
using Outcome = UserDataResponse::Outcome;

// The whole answer that the tests start from; each call parses a fresh copy, so a test may change
// its own without touching another's. Some counts are texts ("3") and others numbers (1500) on
// purpose, as both must be readable. It holds no "secret"; the tests that need one add it.
Json Profile() {
    return Json::parse(R"({"en":"user_data","data":{
        "ult":"guest","id":"42","un":"Guest 42","pp":"https://pics/42.png","friend":"3",
        "noticount":"1","inboxcount":"2","coins":1500,"rackets":4,"dailybonus":true,
        "rateus":0,"admincount":5,"feedback":false,"rejoin":false,"rfl":"https://ref/42",
        "pac":[2,3,"#00ff00"],"pushflag":false}})");
}

class UserDataTest : public nettest::LoginFixture {
  protected:
    // The lobby hooks are static while the tests store lambdas that refer to their own local
    // variables, so the hooks must be emptied before another test can call them.
    void TearDown() override {
        UserDataResponse::lobby = {};
        LoginFixture::TearDown();
    }
};

TEST_F(UserDataTest, AWholeProfileIsAppliedAndTheLobbyOpens) {
    InScene("Login");
    // Raised first, so that finding it false at the end proves that the answer cleared it.
    login->LastCallFB = true;
    Receive(Profile());
    const UserData& user = gs->userInfo;
    EXPECT_EQ(user.ID, "42");
    EXPECT_EQ(user.Name, "Guest 42");
    EXPECT_EQ(user.PicUrl, "https://pics/42.png");
    EXPECT_EQ(user.Frndz, "3");
    EXPECT_EQ(user.Notific, "1");
    EXPECT_EQ(user.Inbox, "2");
    // The number 1500 is kept twice: as text in the profile, and as an integer in CoinCount once
    // it has passed the check for whole coins.
    EXPECT_EQ(user.Coins, "1500");
    EXPECT_EQ(user.Rackets, "4");
    EXPECT_TRUE(user.dailyMagic);
    EXPECT_EQ(user.AdminCount, 5);
    EXPECT_EQ(gs->ShareURL, "https://ref/42");
    EXPECT_EQ(gs->CoinCount, 1500);
    EXPECT_EQ(gs->gameMode, GameMode::Online);
    // "guest" is the only kind shown to store "GUEST"; the cases below expect "FB" for a social
    // kind and for an unknown word alike.
    EXPECT_EQ(prefs::GetString(prefs::SSN), "GUEST");
    EXPECT_EQ(login->Session, "GUEST");
    EXPECT_EQ(prefs::GetString(prefs::NOTI), "OFF");
    // "pac" is read by position: table, bat, colour, so [2,3,"#00ff00"] gives table 2 and bat 3.
    EXPECT_EQ(prefs::GetInt(prefs::tableID), 2);
    EXPECT_EQ(prefs::GetInt(prefs::batID), 3);
    EXPECT_EQ(prefs::GetString(prefs::batcolor), "#00ff00");
    EXPECT_FALSE(login->LastCallFB);
    // NextScene names the goal at once, but the current scene changes only with the next frame,
    // and then to "Wait", from where the lobby is to be loaded.
    EXPECT_EQ(gs->NextScene, "Menu");
    runtime.Frame(kFrame);
    EXPECT_EQ(gs->GetCurrentScene(), "Wait");
    // The online profile never lands in the offline one.
    for (const prefs::Key* key : {&prefs::name, &prefs::coin, &prefs::frds, &prefs::racket})
        EXPECT_FALSE(prefs::Has(*key)) << key->name;
}

// One change to the whole profile, and what it must lead to.
struct Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* scene;
    // Gets the inner "data" object, not the envelope around it.
    std::function<void(Json& data)> change;
    Outcome outcome;
    std::function<void(GS& gs)> check;
};

class UserDataCases : public UserDataTest, public ::testing::WithParamInterface<Case> {};

TEST_P(UserDataCases, Apply) {
    const Case& c = GetParam();
    // Comes before Apply because the outcome depends on the current scene: the same unchanged
    // profile gives Match in "TableTennis" and Lobby in "Menu".
    InScene(c.scene);
    Json envelope = Profile();
    // operator[] returns a reference, so the change edits the envelope in place.
    c.change(envelope["data"]);
    EXPECT_EQ(UserDataResponse::Apply(envelope), c.outcome);
    c.check(*gs);
}

// A field that a case doesn't change keeps its value from Profile(). That is why the case without
// "pushflag" can expect table 2: the customisation had been applied before the reading stopped.
const Case kCases[] = {
    {"SocialKindStoresFB", "Wait", [](Json& d) { d["ult"] = "FBSignup"; }, Outcome::Elsewhere,
     [](GS&) { EXPECT_EQ(prefs::GetString(prefs::SSN), "FB"); }},
    {"AnyOtherKindStoresFB", "Wait", [](Json& d) { d["ult"] = "whatever"; }, Outcome::Elsewhere,
     [](GS&) { EXPECT_EQ(prefs::GetString(prefs::SSN), "FB"); }},
    {"AMissingFieldStopsThere", "Wait", [](Json& d) { d.erase("rackets"); }, Outcome::Stopped,
     [](GS& gs) {
         EXPECT_EQ(gs.userInfo.Coins, "1500");  // read before the gap
         EXPECT_TRUE(gs.userInfo.Rackets.empty());
         EXPECT_FALSE(gs.userInfo.dailyMagic);  // after it
         EXPECT_NE(gs.gameMode, GameMode::Online);
         EXPECT_EQ(gs.NextScene, "Menu");  // untouched, nothing loaded
         EXPECT_EQ(gs.GetCurrentScene(), "Wait");
     }},
    {"TheLastFieldMissingStillStops", "Wait", [](Json& d) { d.erase("pushflag"); },
     Outcome::Stopped, [](GS& gs) { EXPECT_EQ(gs.table, 2); }},
    {"RejoinWaitsForTheRejoinState", "Menu", [](Json& d) { d["rejoin"] = "true"; }, Outcome::Rejoin,
     [](GS& gs) {
         // The text "true" counts like the boolean. The flag is raised and the player stays in the
         // scene.
         EXPECT_TRUE(gs.isCanRejoin);
         EXPECT_EQ(gs.GetCurrentScene(), "Menu");
     }},
    {"TheMatchReturnsToTheLobby", "TableTennis", [](Json&) {}, Outcome::Match,
     [](GS& gs) {
         EXPECT_FALSE(gs.isTournament);
         EXPECT_EQ(gs.NextScene, "Menu");
     }},
    {"CustomisationOutOfRangeBecomesTheFirstChoice", "Wait",
     [](Json& d) {
         // A bad value of the right shape is replaced, not refused: 0 and 99 both become 1, the
         // text becomes the default colour, and the reading goes on to the end.
         d["pac"] = Json::array({0, 99, "not a colour"});
     },
     Outcome::Elsewhere,
     [](GS& gs) {
         EXPECT_EQ(gs.table, 1);
         EXPECT_EQ(gs.bat, 1);
         EXPECT_EQ(gs.batcolor, "#d00a0c");
     }},
    {"CustomisationAsTextsReadsAlike", "Wait",
     [](Json& d) {
         d["pac"] = Json::array({"4", "8", "#123456"});
     },
     Outcome::Elsewhere,
     [](GS& gs) {
         EXPECT_EQ(gs.table, 4);
         EXPECT_EQ(gs.bat, 8);
     }},
    {"ShortCustomisationStops", "Wait",
     [](Json& d) {
         // Two entries instead of three are the wrong shape, and unlike a value out of range that
         // stops the reading before the game goes online.
         d["pac"] = Json::array({1, 1});
     },
     Outcome::Stopped, [](GS& gs) { EXPECT_NE(gs.gameMode, GameMode::Online); }},
    {"CustomisationNotAnArrayStops", "Wait", [](Json& d) { d["pac"] = "1,1,#fff"; },
     Outcome::Stopped, [](GS&) { EXPECT_FALSE(prefs::Has(prefs::tableID)); }},
    {"FractionalCoinsKeepTheProfileButChooseNoScene", "Wait", [](Json& d) { d["coins"] = 12.5f; },
     Outcome::BadCoins,
     [](GS& gs) {
         // The fields are stored before the coins are checked as a whole number, so the name is
         // there while CoinCount stays 0. "lots" and 99999999999, which is above 2147483647, end
         // the same way.
         EXPECT_EQ(gs.userInfo.Name, "Guest 42");
         EXPECT_EQ(gs.CoinCount, 0);
         EXPECT_EQ(gs.GetCurrentScene(), "Wait");
     }},
    {"CoinsThatAreNoNumberChooseNoScene", "Wait", [](Json& d) { d["coins"] = "lots"; },
     Outcome::BadCoins, [](GS& gs) { EXPECT_EQ(gs.userInfo.Coins, "lots"); }},
    {"CoinsAboveTheIntegerRangeChooseNoScene", "Wait", [](Json& d) { d["coins"] = "99999999999"; },
     Outcome::BadCoins, [](GS& gs) { EXPECT_EQ(gs.CoinCount, 0); }},
};

// The full names read like Login/UserDataCases.Apply/SocialKindStoresFB, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Login, UserDataCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDataTest, InTheLobbyTheHeaderRefreshesAndAnOpenTournamentReloads) {
    InScene("Menu");
    int refreshed = 0;
    bool tournamentOpen = true;
    UserDataResponse::lobby.SetData = [&] { ++refreshed; };
    // Captured by reference, so the second half of the test can close the tournament without
    // setting a new hook.
    UserDataResponse::lobby.tournamentOpen = [&] { return tournamentOpen; };
    gs->isTournament = true;
    EXPECT_EQ(UserDataResponse::Apply(Profile()), Outcome::Lobby);
    EXPECT_EQ(refreshed, 1);
    EXPECT_FALSE(gs->isTournament);
    EXPECT_EQ(gs->NextScene, "Menu");
    // The reload also goes through "Wait"; without this frame the scene would still be "Menu".
    runtime.Frame(kFrame);
    EXPECT_EQ(gs->GetCurrentScene(), "Wait");

    // No tournament shown and no match pending: the lobby stays.
    InScene("Menu");
    tournamentOpen = false;
    gs->isTournament = true;
    EXPECT_EQ(UserDataResponse::Apply(Profile()), Outcome::Lobby);
    // With nothing to reload the flag is left as it was, in contrast to the first half, which
    // cleared it.
    EXPECT_TRUE(gs->isTournament);
    runtime.Frame(kFrame);
    EXPECT_EQ(gs->GetCurrentScene(), "Menu");
}

TEST_F(UserDataTest, InTheLobbyAPendingMatchReloadsItAndAReplayStarts) {
    InScene("Menu");
    gs->SetPrevMatch(1);
    gs->isCanRePlay = true;
    int replays = 0;
    UserDataResponse::lobby.onDelayReplay = [&] { ++replays; };
    EXPECT_EQ(UserDataResponse::Apply(Profile()), Outcome::Lobby);
    // The pending match is used up by this answer. If it stayed at 1, the following answer would
    // reload the lobby again.
    EXPECT_EQ(prefs::GetInt(prefs::PrevMatch), 0);
    EXPECT_EQ(replays, 1);
    runtime.Frame(kFrame);
    EXPECT_EQ(gs->GetCurrentScene(), "Wait");
}

TEST_F(UserDataTest, AnIssuedSecretIsKeptWithTheId) {
    InScene("Login");
    Json envelope = Profile();
    envelope["data"]["secret"] = "fresh-secret-0042";
    Receive(envelope);
    EXPECT_TRUE(LoginProcess::HasStoredSession());
    EXPECT_EQ(LoginProcess::StoredUserId(), "42");
    EXPECT_EQ(LoginProcess::StoredSecret(), "fresh-secret-0042");

    // An answer to "RLR" has no secret: the stored one stays.
    InScene("Wait");
    Receive(Profile());
    EXPECT_EQ(LoginProcess::StoredSecret(), "fresh-secret-0042");
}

TEST_F(UserDataTest, AnIssuedSecretIsKeptEvenWhenALaterFieldStops) {
    Json envelope = Profile();
    // Only the "secret" is expected to survive here: it must be stored no later than the point
    // where the missing field ends the reading.
    envelope["data"].erase("feedback");
    envelope["data"]["secret"] = "fresh-secret-0042";
    EXPECT_EQ(UserDataResponse::Apply(envelope), Outcome::Stopped);
    EXPECT_EQ(LoginProcess::StoredSecret(), "fresh-secret-0042");
}

TEST_F(UserDataTest, NotAnObjectIsDroppedWithoutHarm) {
    // The three shapes are no "data" at all, an array and a plain text. Each must end as Stopped
    // without an exception and without writing an id or a session.
    for (const char* text : {R"({"en":"user_data"})", R"({"en":"user_data","data":[1,2]})",
                             R"({"en":"user_data","data":"x"})"}) {
        EXPECT_EQ(UserDataResponse::Apply(Json::parse(text)), Outcome::Stopped) << text;
    }
    EXPECT_TRUE(gs->userInfo.ID.empty());
    EXPECT_FALSE(LoginProcess::HasStoredSession());
}

}  // namespace
