// The lobby header: balances written "#,##0" and kept as integers, the
// first-run and stored offline profile (which an online session leaves
// alone), the name and coin events, the navigation options and the
// social-login box.

#include "lobby_fixture.h"
#include "net/LoginProcess.h"
#include "services/Avatars.h"

namespace {

using lobby_test::TextOf;

// Gives the header suite its own name over the shared fixture. A test chooses gameMode and fills
// the prefs or userInfo before MakeLobby, because start-up fills the labels from them. It then
// drives the header by server messages through receiver_, by TennisEventManager events or by
// direct calls, and compares the shown text with the plain value kept behind it.
class Header : public lobby_test::LobbyFixture {};

// With nothing stored, start-up falls back to the default profile. The label is grouped while
// userInfo keeps the bare digits, so 10000 coins read "10,000" on screen.
TEST_F(Header, AFirstOfflineStartShowsTheFirstRunProfile) {
    gs_->gameMode = GameMode::Offline;
    MakeLobby();
    EXPECT_EQ(TextOf(header().TxtName), "TL-1111");
    EXPECT_EQ(TextOf(header().TxtCoin), "10,000");
    EXPECT_EQ(TextOf(header().TxtFrndz), "0");
    EXPECT_EQ(TextOf(header().TxtRacket), "25");
    EXPECT_EQ(gs_->userInfo.Name, "TL-1111");
    EXPECT_EQ(gs_->userInfo.Coins, "10000");
    EXPECT_EQ(gs_->userInfo.Rackets, "25");
    EXPECT_EQ(header().loader->picture(), avatars::Player());
}

// Stored offline values differ from the online ones in every field, so a write in the wrong
// direction shows up. The long name is cut to nine letters of the first name plus an initial:
// "Alexandrina Smith" becomes "Alexandri S.".
TEST_F(Header, TheOnlineProfileShowsWithoutTouchingTheOfflineOne) {
    prefs::SetString(prefs::name, "Offline Kim");
    prefs::SetString(prefs::coin, "777");
    prefs::SetString(prefs::racket, "3");
    prefs::SetString(prefs::frds, "1");
    gs_->gameMode = GameMode::Online;
    gs_->userInfo.Name = "Alexandrina Smith";
    gs_->userInfo.Coins = "12345";
    gs_->userInfo.Rackets = "999";
    gs_->userInfo.Frndz = "7";
    gs_->userInfo.Inbox = "2";
    gs_->userInfo.Notific = "0";
    std::vector<std::string> names;
    // Subscribed before MakeLobby because the name event is raised during start-up. The single
    // entry expected later also proves it is raised just once, with the shortened name.
    TennisEventManager::OnUpdateUserName.Subscribe(
        owner_, [&names](const std::string& n) { names.push_back(n); });
    MakeLobby();
    EXPECT_EQ(TextOf(header().TxtName), "Alexandri S.");
    EXPECT_EQ(TextOf(header().TxtCoin), "12,345");
    EXPECT_EQ(TextOf(header().TxtRacket), "999");
    EXPECT_EQ(names, std::vector<std::string>{"Alexandri S."});
    // The counts arrive as text: "2" lights the inbox badge, while "0" leaves the notification
    // badge off.
    EXPECT_TRUE(header().InboxBuzz.active);
    EXPECT_FALSE(header().NotifBuzz.active);
    // The server's pushes, the login answer again and a save request change
    // nothing of the offline profile.
    receiver_->ReceiveData(Msg(R"({"en":"update_coins","data":{"coins":99999}})"));
    receiver_->ReceiveData(Msg(R"({"en":"update_rackets","data":{"rackets":42}})"));
    header().SetData();
    header().SaveTheProfiledata();
    EXPECT_EQ(prefs::GetString(prefs::name), "Offline Kim");
    EXPECT_EQ(prefs::GetString(prefs::coin), "777");
    EXPECT_EQ(prefs::GetString(prefs::racket), "3");
    EXPECT_EQ(prefs::GetString(prefs::frds), "1");

    // The next offline start shows the offline profile.
    lobby_.reset();
    gs_->gameMode = GameMode::Offline;
    // Blanking the online profile means the values shown next can come only from the prefs.
    gs_->userInfo = UserData{};
    MakeLobby();
    EXPECT_EQ(TextOf(header().TxtName), "Offline Kim");
    EXPECT_EQ(TextOf(header().TxtCoin), "777");
    EXPECT_EQ(TextOf(header().TxtFrndz), "1");
    EXPECT_EQ(gs_->userInfo.Coins, "777");
}

struct RoundTrip {
    const char* stored;  // "coin" as an older version may have kept it
    const char* shown;
    const char* number;  // userInfo.Coins and what is saved again
};

// Each round stores a balance, starts offline, and saves again. A stored "12,345" loses its comma
// on loading, is kept as 12345, is grouped again for the label and goes back to the prefs as
// 12345. The racket count "1,025" takes the same path to 1025.
TEST_F(Header, OfflineBalancesRoundTripAsPlainNumbers) {
    const RoundTrip cases[] = {{"12,345", "12,345", "12345"},
                               {"12345678", "12,345,678", "12345678"},
                               {"999", "999", "999"}};
    for (const RoundTrip& c : cases) {
        prefs::SetString(prefs::name, "Kim");
        prefs::SetString(prefs::coin, c.stored);
        prefs::SetString(prefs::racket, "1,025");
        gs_->gameMode = GameMode::Offline;
        MakeLobby();
        EXPECT_EQ(TextOf(header().TxtCoin), c.shown) << c.stored;
        EXPECT_EQ(gs_->userInfo.Coins, c.number) << c.stored;
        EXPECT_EQ(engine::json::ParseLong(gs_->userInfo.Coins), std::stoll(c.number));
        EXPECT_EQ(gs_->userInfo.Rackets, "1025");
        header().SaveTheProfiledata();
        EXPECT_EQ(prefs::GetString(prefs::coin), c.number) << c.stored;
        EXPECT_EQ(prefs::GetString(prefs::racket), "1025");
        // MakeLobby replaces canvas_ before lobby_, so the old lobby has to go first or it would
        // outlive the canvas it was built over.
        lobby_.reset();
    }
}

TEST_F(Header, TheServersBalancesAreKeptAsIntegersAndShownGrouped) {
    gs_->gameMode = GameMode::Online;
    MakeLobby();
    receiver_->ReceiveData(Msg(R"({"en":"update_coins","data":{"coins":12345678}})"));
    EXPECT_EQ(gs_->userInfo.Coins, "12345678");
    EXPECT_EQ(TextOf(header().TxtCoin), "12,345,678");
    // A quoted whole number is accepted just like the bare one above.
    receiver_->ReceiveData(Msg(R"({"en":"update_rackets","data":{"rackets":"1025"}})"));
    EXPECT_EQ(gs_->userInfo.Rackets, "1025");
    EXPECT_EQ(TextOf(header().TxtRacket), "1,025");
    // What is not a whole number is dropped; the balance stays.
    for (const char* bad : {R"({"en":"update_coins","data":{"coins":"lots"}})",
                            R"({"en":"update_coins","data":{"coins":"12,345"}})",
                            R"({"en":"update_coins","data":{}})",
                            R"({"en":"update_rackets","data":{"rackets":1.5}})"}) {
        // The four messages carry a word, a grouped number, no value and a fraction. Grouping is
        // tolerated in a stored offline balance but refused in a server message.
        receiver_->ReceiveData(Msg(bad));
        EXPECT_EQ(gs_->userInfo.Coins, "12345678") << bad;
        EXPECT_EQ(gs_->userInfo.Rackets, "1025") << bad;
        EXPECT_EQ(TextOf(header().TxtCoin), "12,345,678") << bad;
    }
}

// Covers text that reaches the labels by events. A name with markup must not appear with its raw
// tag, and a coin event that is not a number leaves the last good label standing.
TEST_F(Header, BalanceUpdatesAndNamesAreEscaped) {
    gs_->gameMode = GameMode::Online;
    gs_->userInfo.Name = "<b>Bold</b>";
    MakeLobby();
    EXPECT_EQ(TextOf(header().TxtName).find("<b>"), std::string::npos);
    TennisEventManager::UpdateCoins("1234567");
    EXPECT_EQ(TextOf(header().TxtCoin), "1,234,567");
    TennisEventManager::UpdateCoins("lots");
    EXPECT_EQ(TextOf(header().TxtCoin), "1,234,567");
    gs_->userInfo.Rackets = "30";
    // Takes no argument: the new count is read from userInfo, which therefore has to be set first.
    header().UpdateRackets();
    EXPECT_EQ(TextOf(header().TxtRacket), "30");
    // While the toss screen has the header off, coin events pass it by.
    header().SetActive(false);
    TennisEventManager::UpdateCoins("5");
    EXPECT_EQ(TextOf(header().TxtCoin), "1,234,567");
    header().SetActive(true);
    TennisEventManager::UpdateCoins("5");
    EXPECT_EQ(TextOf(header().TxtCoin), "5");
}

// isCanTouchUI is the gate for the options: a click while it is false does nothing, and opening a
// screen closes it. The two extra nodes are needed because the header refuses a screen that the
// lobby does not contain.
TEST_F(Header, OptionsOpenTheirScreensAndAreIgnoredWhileBusy) {
    gs_->gameMode = GameMode::Offline;
    MakeLobby({"Store", "Setting"});
    // MakeLobby clears the list before Start, so anything start-up itself opened is dropped here.
    opened_.clear();
    gs_->isCanTouchUI = false;
    header().OnButtonClick(3);
    EXPECT_TRUE(opened_.empty());
    gs_->isCanTouchUI = true;
    header().OnButtonClick(3);
    EXPECT_EQ(opened_, std::vector<std::string>{"Store"});
    EXPECT_EQ(header().highlighted(), 3);
    EXPECT_EQ(header().lastOptID, 3);
    EXPECT_FALSE(gs_->isCanTouchUI);  // the store lets taps in again
    // Nothing behind the plain "Store" node reopens the gate, so the test does it by hand before
    // the next click.
    gs_->isCanTouchUI = true;
    header().OnButtonClick(7);
    EXPECT_EQ(gs_->PreviousWindow, "Setting");
    gs_->isCanTouchUI = true;
    // Goes through the handler's registered name with its argument as text. Option 0 is the
    // dashboard, which leaves the gate open without help from the test.
    EXPECT_TRUE(engine::ui::Handlers::Call("UIHeader.OnButtonClick", "0"));
    EXPECT_EQ(opened_.back(), "DashBoard");
    EXPECT_TRUE(dash().isShown());
    EXPECT_TRUE(gs_->isCanTouchUI);
}

// The plain layout has no screens for these five options, and 42 matches no option at all. The
// refusal must come before the gate closes, since no screen would open to release it and later
// clicks would be ignored.
TEST_F(Header, AScreenTheLobbyLacksIsRefusedWithoutLockingTheLobby) {
    gs_->gameMode = GameMode::Offline;
    MakeLobby();
    opened_.clear();
    for (int id : {1, 2, 4, 6, 8}) header().OnButtonClick(id);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_TRUE(dash().isShown());
    header().OnButtonClick(42);
    EXPECT_TRUE(gs_->isCanTouchUI);
}

// Option 5 shows a box instead of a screen, so lastOptID stays at the store's 3. Cancelling then
// has a valid option to put the highlight back on.
TEST_F(Header, InvitingAsAGuestOffersTheSocialLoginAndIsNeverRemembered) {
    gs_->gameMode = GameMode::Offline;
    MakeLobby({"Store"});
    header().OnButtonClick(3);
    gs_->isCanTouchUI = true;
    header().OnButtonClick(5);
    EXPECT_TRUE(Shown(header().FBLoginAlertBox));
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_EQ(header().lastOptID, 3);
    engine::ui::Handlers::Call("UIHeader.OnFBLoginClicked", "Cancel");
    EXPECT_TRUE(Hidden(header().FBLoginAlertBox));
    EXPECT_EQ(header().highlighted(), 3);
}

TEST_F(Header, TheSocialLoginSignsTheGuestOut) {
    gs_->gameMode = GameMode::Online;
    prefs::SetString(prefs::SSN, "GUEST");
    LoginProcess::StoreSession("me", "guest-secret");
    // Declared before the lobby and alive during the click, so there is a login to sign out of.
    LoginProcess login;
    MakeLobby();
    header().OnFBLoginClicked("Logout");
    EXPECT_EQ(prefs::GetString(prefs::SSN), "");
    EXPECT_FALSE(LoginProcess::HasStoredSession());
    EXPECT_EQ(LoginProcess::StoredSecret(), "");
    EXPECT_EQ(gs_->userInfo.ID, "");
    EXPECT_EQ(gs_->NextScene, "Login");
    EXPECT_FALSE(gs_->isCanTouchUI);
    EXPECT_TRUE(Hidden(header().FBLoginAlertBox));
    // login is a local and would be destroyed at the end of this body, before TearDown drops the
    // lobby. Resetting here makes the lobby go first.
    lobby_.reset();
}

// The same "Logout" answer with no LoginProcess leaves the stored guest marker alone and keeps the
// lobby open to taps.
TEST_F(Header, WithoutALoginThereIsNothingToSignOutOf) {
    gs_->gameMode = GameMode::Offline;
    prefs::SetString(prefs::SSN, "GUEST");
    MakeLobby();
    header().OnFBLoginClicked("Logout");
    EXPECT_EQ(prefs::GetString(prefs::SSN), "GUEST");
    EXPECT_TRUE(gs_->isCanTouchUI);
}

TEST_F(Header, RacketsFlyIntoTheBalanceAndGo) {
    gs_->gameMode = GameMode::Offline;
    MakeLobby();
    engine::ui::Node& claim = header()._claimRacketBtn;
    header().ClaimRacketAdded();
    EXPECT_EQ(claim.childCount(), 1);
    Seconds(0.85f);
    EXPECT_EQ(claim.childCount(), 9);
    Seconds(1.2f);
    EXPECT_EQ(claim.childCount(), 0);
}

}  // namespace

namespace {

class HeaderProfile : public lobby_test::LobbyFixture {};

// The name is deleted from the prefs before saving, so it can return only from the profile held in
// memory. It comes back with its "<b>" unchanged, which means the save does not copy the escaped
// label.
TEST_F(HeaderProfile, TheShownOfflineProfileIsSavedAsNumbers) {
    prefs::SetString(prefs::name, "Kim <b>Lee");
    prefs::SetString(prefs::coin, "4321");
    prefs::SetString(prefs::racket, "3");
    gs_->gameMode = GameMode::Offline;
    MakeLobby();
    prefs::Delete(prefs::name);
    header().SaveTheProfiledata();
    EXPECT_EQ(prefs::GetString(prefs::name), "Kim <b>Lee");
    EXPECT_EQ(prefs::GetString(prefs::coin), "4321");
    EXPECT_EQ(prefs::GetString(prefs::racket), "3");
}

// LoadPreviousScreen calls its hook only when PrevScreen is Profile, so the first call counts
// nothing. The hooks are static and outlive a lobby, which is why the fixture's TearDown clears
// them.
TEST_F(HeaderProfile, BackFromCustomisationAndReconnecting) {
    gs_->gameMode = GameMode::Online;
    int profiles = 0, reconnects = 0;
    UIHeader::hooks.showProfileAgain = [&] { ++profiles; };
    UIHeader::hooks.reconnectSocial = [&] { ++reconnects; };
    MakeLobby();
    header().LoadPreviousScreen();
    EXPECT_EQ(profiles, 0);
    gs_->PrevScreen = UIScreen::Profile;
    header().LoadPreviousScreen();
    EXPECT_EQ(profiles, 1);
    // Emptied first so that "Menu" can only come from the reconnect call.
    gs_->NextScene = "";
    header().OnReConnectWithFB();
    EXPECT_EQ(gs_->NextScene, "Menu");
    EXPECT_EQ(reconnects, 1);
}

}  // namespace
