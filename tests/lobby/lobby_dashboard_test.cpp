// The dashboard's buttons and pop-ups: quick play and its counters, the tap
// gate, live play without a server, the tutorial, sharing and rating, the
// confirmation texts, and the server messages it handles.

#include "../ui/UiOverlaps.h"
#include "engine/services/Application.h"
#include "engine/services/Share.h"
#include "engine/ui/Controls.h"
#include "lobby_fixture.h"
#include "net/TennisConfig.h"

namespace {

using lobby_test::TextOf;

// Begins in offline mode, so a test that ends in another mode shows that a button changed it. The
// lobby is built by the tests themselves, since some set up the connection, the hooks or stored
// values before MakeLobby.
class Dashboard : public lobby_test::LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        gs_->gameMode = GameMode::Offline;
    }
    void Press(const char* button) {
        engine::ui::Handlers::Call("MainDashboard.OnButtonClick", button);
    }
};

// A quick play button with the set count and the toss screen title it must produce.
struct QuickCase {
    const char* button;
    int sets;
    const char* title;
};

TEST_F(Dashboard, QuickPlaySetsUpTheMatchAndOpensTheToss) {
    const QuickCase cases[] = {{"ONE", 1, "Quick Play Match ONE SET"},
                               {"THREE", 3, "Quick Play Match THREE SET"},
                               {"FIVE", 5, "Quick Play Match FIVE SET"}};
    MakeLobby();
    // Running totals, because the stored counters add up over the rounds: after ONE, THREE and
    // FIVE they stand at 3 matches and 1 + 3 + 5 = 9 sets.
    int matches = 0, sets = 0;
    for (const QuickCase& c : cases) {
        TennisEventManager::OpenScreen("DashBoard");
        opened_.clear();
        Press(c.button);
        matches += 1;
        sets += c.sets;
        EXPECT_EQ(opened_, std::vector<std::string>{"TossSelection"}) << c.button;
        EXPECT_EQ(gs_->gameMode, GameMode::Offline);
        // The set count is kept in three places, and they must agree after a press.
        EXPECT_EQ(gs_->Gameset, c.sets);
        EXPECT_EQ(gs_->gameInfo.Gameset, c.sets);
        EXPECT_EQ(gs_->curInningInfo.targetSets, c.sets);
        EXPECT_EQ(TextOf(dash().TossSelectionDetailTxt), c.title);
        EXPECT_EQ(prefs::GetInt(prefs::TotMatch), matches);
        EXPECT_EQ(prefs::GetInt(prefs::TotSet), sets);
        EXPECT_EQ(dash().tot, matches);
        EXPECT_FALSE(dash().isShown());
        EXPECT_FALSE(header().active());  // the toss screen hides the header
        // The toss starts half a second later: the robot is named.
        gs_->OppInfo.Name.clear();
        // Stops short of the half second, then the next wait goes to 0.6 in total, so the delay is
        // held from both sides.
        Seconds(0.4f);
        EXPECT_EQ(gs_->OppInfo.Name, "");
        Seconds(0.2f);
        EXPECT_EQ(gs_->OppInfo.Name.substr(0, 3), "Te-");
    }
    TennisEventManager::OpenScreen("DashBoard");
    EXPECT_TRUE(header().active());
    // Returning to the dashboard shows the totals of the three rounds.
    EXPECT_EQ(TextOf(dash().StatsTxt), "Matches played: 3   Sets played: 9   Won: 0");
}

TEST_F(Dashboard, APressedTwiceStartsOneMatch) {
    MakeLobby();
    Press("ONE");
    // The first press closes the tap gate, so this one and the one on another button are dropped.
    // Had FIVE been counted too, the sets would stand at 6 instead of 1.
    Press("ONE");
    Press("FIVE");
    EXPECT_EQ(prefs::GetInt(prefs::TotMatch), 1);
    EXPECT_EQ(prefs::GetInt(prefs::TotSet), 1);
}

TEST_F(Dashboard, CollectAndUnknownButtonsDoNothing) {
    MakeLobby();
    opened_.clear();
    // No free coins are waiting in this lobby, so the collect button has nothing to ask the server
    // for.
    Press("CB");
    Press("XYZ");
    EXPECT_TRUE(opened_.empty());
    // An ignored button must leave the gate open, or the next real press would be lost.
    EXPECT_TRUE(dash().isCanClick);
    EXPECT_TRUE(sent().empty());
}

TEST_F(Dashboard, LivePlayWithoutAServerReportsTheMissingConnection) {
    // Set before MakeLobby, so the lobby is without a server from the start.
    connected_ = false;
    int reports = 0;
    LobbyScreens::onMissingConnection = [&reports] { ++reports; };
    MakeLobby({"SelectCoin"});
    opened_.clear();
    Press("OL");
    // Reaches the connection check because the refused press before it left the tap gate open. Two
    // presses therefore give two reports and two boxes.
    Press("TOURNAMENT");
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(dash().isCanClick);
    // A press refused for lack of a connection is not counted as a match, and the mode checked
    // below stays as it was.
    EXPECT_EQ(prefs::GetInt(prefs::TotMatch), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0]->title(), "Network Problem");
    EXPECT_EQ(gs_->gameMode, GameMode::Offline);
}

TEST_F(Dashboard, LivePlayOpensTheBetScreen) {
    MakeLobby({"SelectCoin"});
    // Set to true first, which proves that the press is what clears it.
    gs_->isCanStartNewMatch = true;
    Press("TL");
    EXPECT_EQ(opened_.back(), "SelectCoin");
    EXPECT_EQ(gs_->gameMode, GameMode::Online);
    EXPECT_EQ(TextOf(dash().TossSelectionDetailTxt), "Play Live Match THREE SET");
    EXPECT_FALSE(gs_->isCanStartNewMatch);
    // The sets are counted on the press, before a stake is chosen or accepted.
    EXPECT_EQ(prefs::GetInt(prefs::TotSet), 3);
}

TEST_F(Dashboard, HelpStartsTheTutorialMatch) {
    MakeLobby();
    // Leaves a result from an earlier match behind, which the tutorial has to clear before it
    // starts.
    Constant::win_loss = true;
    Press("HELP");
    EXPECT_TRUE(gs_->_isHelp);
    EXPECT_EQ(gs_->gameMode, GameMode::Help);
    // The tutorial has its own length of two sets, which none of the quick play buttons gives.
    EXPECT_EQ(gs_->curInningInfo.targetSets, 2);
    EXPECT_FALSE(Constant::win_loss);
    EXPECT_EQ(gs_->NextScene, "TableTennis");
    // The tutorial is left out of the match counter, unlike quick play and live play.
    EXPECT_EQ(prefs::GetInt(prefs::TotMatch), 0);
}

TEST_F(Dashboard, ShareAndRate) {
    engine::RecordingShareSheet sheet;
    engine::Share::SetSheet(&sheet);
    engine::RecordingUrlOpener opener;
    engine::Application::SetOpener(&opener);
    // The game name and the store address come from hooks, so the expected texts below depend on
    // these values and not on a build setting.
    MainDashboard::hooks.gameName = [] { return std::string("Ping"); };
    MainDashboard::hooks.rateAddress = [] { return std::string("https://store.example/ping"); };
    gs_->ShareURL = "https://ping.example/r/42";
    MakeLobby();
    Press("SHARE");
    ASSERT_EQ(sheet.shared.size(), 1u);
    // The game name appears twice in the text and the share address closes it after a blank line,
    // so a change to either shows up here.
    EXPECT_EQ(sheet.shared[0].text,
              "Ping with realtime multiplayer! \n Let's play realtime Ping! Show me your solid "
              "serving skills. Dare to hit on every ball! \nShow me your receiving skills "
              "against my rocksolid serving!\n\nhttps://ping.example/r/42");
    // Sharing must leave the gate open, since the rate button is pressed straight after it.
    EXPECT_TRUE(dash().isCanClick);
    Press("RT");
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://store.example/ping"});
    // Both recorders are locals of this test while the engine keeps plain pointers to them, so the
    // pointers are cleared before the objects are destroyed.
    engine::Share::SetSheet(nullptr);
    engine::Application::SetOpener(nullptr);
}

// An alert with its title and whether its box has an OK button. Boxes without the button close by
// themselves.
struct BoxCase {
    AlertType type;
    const char* title;
    bool ok;
};

TEST_F(Dashboard, ConfirmationsShowTheirTextsAndCloseAsTheyShould) {
    // The busy message is built from this name, so it has to be set before the alert is shown.
    gs_->HthChallange.Name = "Kim";
    const BoxCase cases[] = {{AlertType::Busy, "Busy", false},
                             {AlertType::MyNWError, "Network Problem", true},
                             {AlertType::report, "Success", false}};
    MakeLobby();
    // The three alerts are raised without waiting in between. The boxes must stand side by side in
    // the order of the calls and not replace one another.
    for (const BoxCase& c : cases) dash().ShowConformationMessage(c.type);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[0]->message(), "Kim is busy. Send request again after some time");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Boxes()[i]->title(), cases[i].title);
        EXPECT_EQ(Boxes()[i]->okShown(), cases[i].ok);
    }
    // Long enough for the two boxes without an OK button to close, which moves the network box
    // from index 1 to index 0.
    Seconds(3.2f);
    ASSERT_EQ(Boxes().size(), 1u);  // the network box waits for its OK
    EXPECT_EQ(Boxes()[0]->title(), "Network Problem");
    EXPECT_FLOAT_EQ(Boxes()[0]->transBox.localScale.x, 1);  // full size in the lobby
}

TEST_F(Dashboard, TheNameRuleRestoresTheStoredName) {
    MakeLobby();
    // The short name is only put in the field and the edit is not ended, so the alert itself is
    // what restores the name below.
    engine::ui::SetInputText(dash().TxtFieldUserName, "Bob", false);
    dash().ShowConformationMessage(AlertType::NameValidation);
    // Before the test stores a name the field goes back to the default one. After the store below,
    // the stored name takes its place.
    EXPECT_EQ(dash().TxtFieldUserName.inputField->text, "Te-1111");
    EXPECT_EQ(Boxes().back()->message(), "Name must contain minimum 4 and maximum 10 characters.");
    prefs::SetString(prefs::name, "Stored");
    dash().ShowConformationMessage(AlertType::NameValidation);
    EXPECT_EQ(dash().TxtFieldUserName.inputField->text, "Stored");
}

TEST_F(Dashboard, ReferralCoins) {
    MakeLobby();
    // A count of zero and a missing count both mean no reward, so neither may raise a box.
    dash().OnReceiveReferral(Msg(R"({"en":"REFBATR","data":{"inf":0}})"));
    dash().OnReceiveReferral(Msg(R"({"en":"REFBATR","data":{}})"));
    EXPECT_TRUE(Boxes().empty());
    // The count arrives as text here and still has to be read as 50.
    dash().OnReceiveReferral(Msg(R"({"en":"REFBATR","data":{"inf":"50"}})"));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0]->title(), "Congratulations");
    EXPECT_EQ(Boxes()[0]->message(), "You got 50 coins as your referral downloaded the game!");
    EXPECT_TRUE(Boxes()[0]->okShown());
}

TEST_F(Dashboard, FreeCoinsCollected) {
    MakeLobby();
    // Sets the timer state by hand, so that each of the two answers below can be seen to change it
    // or leave it alone.
    timers_->isRunning = true;
    timers_->GainedCoins = 30;
    dash().isCanClick = false;
    // An answer for another user only opens the tap gate again. The running timer and the 30
    // waiting coins must survive it.
    dash().OnReceiveCoinsInfoFromServer(Msg(R"({"en":"CBR","userId":"other","coinsCount":9})"));
    EXPECT_TRUE(dash().isCanClick);
    EXPECT_TRUE(timers_->isRunning);  // not asked again
    EXPECT_EQ(timers_->GainedCoins, 30);
    dash().OnReceiveCoinsInfoFromServer(Msg(R"({"en":"CBR","userId":"me","coinsCount":"120"})"));
    // The total is sent as text and replaces the player's balance as a number.
    EXPECT_EQ(gs_->CoinCount, 120);
    EXPECT_EQ(timers_->GainedCoins, 100);
    EXPECT_FALSE(timers_->isRunning);  // the free-coin state is asked again
    EXPECT_EQ(TextOf(dash().GainedcoinsTxt), "0");
    EXPECT_FALSE(dash().CoinKit.active);
}

TEST_F(Dashboard, FreeCoinCountDownAndCollectButtonFollowTheTimers) {
    struct Case {
        const char* answer;
        const char* countDown;
        // The seconds of the answer as minutes and seconds: 90 gives 01:30 and 75 gives 01:15.
        const char* waiting;
        bool collectable;
    };
    const Case cases[] = {
        {R"({"en":"BCTR","coinsCount":40,"timer":90})", "01:30", "40", true},
        {R"({"en":"BCTR","coinsCount":0,"timer":75})", "01:15", "0", false},
    };
    TennisConfig config;  // the free-coin cap of the "config" message: 5 x 10
    // The cap of 50 lies above the 40 coins of the first case, so that count can be shown whole.
    config.MaxCoinsToGain = 5;
    config.TimeIntervalCoin = 10;
    MakeLobby();
    for (const Case& c : cases) {
        // Names the answer in a failure message, as the checks of both cases share the same lines.
        SCOPED_TRACE(c.answer);
        // Follows the real order, in which the request goes out and the answer comes in. One frame
        // then lets the dashboard copy the new timer values into its texts.
        timers_->GetCollectableCoinsFromServer();
        receiver_->ReceiveData(Msg(c.answer));
        Frames(1);
        EXPECT_EQ(TextOf(dash().TimerTxt), c.countDown);
        EXPECT_EQ(TextOf(dash().GainedcoinsTxt), c.waiting);
        EXPECT_EQ(dash().CollectCoinsBtn.button->interactable, c.collectable);
        EXPECT_EQ(dash().CoinKit.active, c.collectable);
    }
    Seconds(1.0f);
    // The second answer is the one still running after the loop, so the clock goes from 75 to 74
    // seconds.
    EXPECT_EQ(TextOf(dash().TimerTxt), "01:14");
}

TEST_F(Dashboard, CollectButtonAsksTheServerOnlyForWaitingCoins) {
    MakeLobby();
    dash().isCanClick = true;
    Press("CB");
    EXPECT_FALSE(Sent("CB"));
    // The press before sent nothing and left the gate open, so adding waiting coins is enough for
    // the same button to send its request.
    timers_->GainedCoins = 20;
    Press("CB");
    EXPECT_TRUE(Sent("CB"));
}

TEST_F(Dashboard, MaintenanceNoticeInTheLobby) {
    gs_->gameMode = GameMode::Online;
    MakeLobby();
    EXPECT_TRUE(Hidden(dash().MMNTimerBox));
    // The delay is in seconds: 65 shows as 01:05 and one second later as 01:04.
    receiver_->ReceiveData(Msg(R"({"en":"Mmn","data":{"StartAfter":65}})"));
    EXPECT_TRUE(Shown(dash().MMNTimerBox));
    Frames(1);
    EXPECT_EQ(TextOf(dash().MMNTimerTxt), "01:05");
    Seconds(1.0f);
    EXPECT_EQ(TextOf(dash().MMNTimerTxt), "01:04");
    // Hidden on request; shown again only while a notice runs.
    dash().ShowMaintanenceAlert(false);
    EXPECT_TRUE(Hidden(dash().MMNTimerBox));
    // With the timer stopped, the request to show the box finds no notice running, so the box has
    // to stay hidden.
    timers_->StopMNAlertTimer();
    dash().ShowMaintanenceAlert(true);
    EXPECT_TRUE(Hidden(dash().MMNTimerBox));
}

struct NetworkCase {
    const char* info;
    const char* title;  // "" for no box
    const char* message;
};

TEST_F(Dashboard, NetworkProblemReports) {
    // Two values choose the text. "ID" tells whether the player or the opponent had the problem,
    // and "flag" tells a slow connection ("0") from a game already lost ("1"). An opponent's lost
    // game raises no box for this player.
    const NetworkCase cases[] = {
        {R"({"ID":"me","flag":"0"})", "Network Problem",
         "Your network connection is slow. Please check your internet connection."},
        {R"({"ID":"opp","flag":"0"})", "Network Problem",
         "Not getting event from opponent? Opponent may have network problem."},
        {R"({"ID":"me","flag":"1"})", "Network Problem",
         "You lost your last game due to network problem."},
        {R"({"ID":"opp","flag":"1"})", "", ""},
    };
    MakeLobby();
    for (const NetworkCase& c : cases) {
        // Removes the box of the case before, so the count of one below belongs to this case.
        dash().popups.Clear();
        gs_->NwErrorInfo = engine::Json::parse(c.info);
        gs_->isReceivedNwError = true;
        dash().HandleNwErrorResponse();
        // The report is used up even when it shows no box, so the same report is not handled
        // twice.
        EXPECT_FALSE(gs_->isReceivedNwError);
        if (*c.title == 0) {
            EXPECT_TRUE(Boxes().empty()) << c.info;
            continue;
        }
        ASSERT_EQ(Boxes().size(), 1u) << c.info;
        EXPECT_EQ(Boxes()[0]->message(), c.message);
    }
    // The server message takes the other half of the path: it marks the report as received and
    // heads for the menu scene. The mark stays set for HandleNwErrorResponse to take up.
    dash().OnReceiveNwError(Msg(R"({"en":"NWCR","data":{"ID":"me","flag":"0"}})"));
    EXPECT_TRUE(gs_->isReceivedNwError);
    EXPECT_EQ(gs_->NextScene, "Menu");
}

TEST_F(Dashboard, TheDailyRacketTakesOneAnswer) {
    MakeLobby();
    // Opens the daily racket screen by hand, with no answer given yet.
    dash().isTap = false;
    dash().MagicScreen.localScale = engine::Vec3::one();
    engine::ui::Handlers::Call("MainDashboard.MagicRacket", "claim");
    engine::ui::Handlers::Call("MainDashboard.MagicRacket", "claim");
    // The second claim must be dropped, or the bonus would be asked for twice.
    ASSERT_EQ(sent().size(), 1u);
    // The data is text and not an object: an empty object in quotes, where the quotes belong to
    // the text. The printed form below therefore shows an outer pair of quotes and an escaped
    // inner pair.
    EXPECT_EQ(sent()[0], Msg(R"({"en":"CLAIM_BONUS","data":"\"{}\""})"));
    EXPECT_EQ(engine::json::Print(sent()[0]["data"]), R"("\"{}\"")");
    // The screen stays up for a while after the claim: still there at 1.1 seconds and gone by 1.5.
    Seconds(1.1f);
    EXPECT_TRUE(Shown(dash().MagicScreen));
    Seconds(0.4f);
    EXPECT_TRUE(Hidden(dash().MagicScreen));
}

TEST_F(Dashboard, NotEnoughCoinsForAPurchase) {
    MakeLobby();
    dash().OnReceiveNotEnoughCoins(Msg(R"({"en":"NEC","data":{}})"));
    EXPECT_EQ(gs_->PrevScreen, UIScreen::Dashboard);
    EXPECT_EQ(TextOf(dash().NotCoinTxt), "You don't have enough coins for this purchase item");
    Seconds(0.6f);
    EXPECT_TRUE(Shown(dash().EnoughBetScreenPopup));
    // Purchases and bets share one label, so the bet text has to be put back after a purchase has
    // changed it.
    dash().SetNotEnoughCoinText();
    EXPECT_EQ(TextOf(dash().NotCoinTxt), "You don't have enough coins for this bet");
    engine::ui::Handlers::Call("MainDashboard.CloseBetEnoughScreen", "okay");
    EXPECT_TRUE(Hidden(dash().EnoughBetScreen));
    EXPECT_TRUE(dash().isShown());
}

TEST_F(Dashboard, ThePlayersAvatarFollowsTheAvatarChoice) {
    MakeLobby();
    // The picture is refreshed in the frame update, so a changed setting shows one frame later.
    clock_.Frame();
    EXPECT_EQ(dash().mainavatar.image->sprite, "Useravtar/" + std::to_string(dash().no));
    prefs::SetString(prefs::isselect, "yes");
    prefs::SetString(prefs::ImgPath, "/photos/me.png");
    clock_.Frame();
    EXPECT_EQ(dash().mainavatar.image->sprite, "/photos/me.png");
    prefs::SetString(prefs::PhotoPic, "true");
    // A marker that no avatar path would give. With PhotoPic set the frame update must leave the
    // picture alone, and an overwrite would show at once.
    dash().mainavatar.image->sprite = "kept";
    clock_.Frame();
    EXPECT_EQ(dash().mainavatar.image->sprite, "kept");
}

TEST_F(Dashboard, ANameTypedInTheFieldBecomesThePlayersName) {
    MakeLobby();
    engine::ui::Node& field = dash().TxtFieldUserName;
    // The outer spaces are cut and the inner one is kept, which leaves 7 characters, within the
    // limits of 4 and 10.
    engine::ui::SetInputText(field, "  Kim Lee ");
    engine::ui::EndEdit(field);
    EXPECT_EQ(TextOf(header().TxtName), "Kim Lee");
    EXPECT_EQ(gs_->userInfo.Name, "Kim Lee");
    EXPECT_EQ(prefs::GetString(prefs::name), "Kim Lee");
    EXPECT_EQ(field.inputField->text, "Kim Lee");
    // The next lobby, and the offline profile with it, starts with that name.
    MakeLobby();
    EXPECT_EQ(TextOf(header().TxtName), "Kim Lee");
    EXPECT_EQ(dash().TxtFieldUserName.inputField->text, "Kim Lee");
    // The balances went with the name, as the numbers they are.
    EXPECT_EQ(prefs::GetString(prefs::coin), std::string(UIHeader::kFirstCoins));

    // Too short once the spaces go: the alert, and the stored name comes back.
    engine::ui::SetInputText(dash().TxtFieldUserName, " Kim ");
    engine::ui::EndEdit(dash().TxtFieldUserName);
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(dash().TxtFieldUserName.inputField->text, "Kim Lee");
    EXPECT_EQ(TextOf(header().TxtName), "Kim Lee");
    EXPECT_EQ(gs_->userInfo.Name, "Kim Lee");
}

TEST_F(Dashboard, OfflineTheBannerTakesTheLivePlayButtonsPlace) {
    MakeLobby();
    EXPECT_TRUE(dash().NwtScreen.visible());
    EXPECT_FALSE(dash().OnlinePanel.visible());
    // An empty result means that the two nodes do not cover each other while the banner is up and
    // the panel is hidden.
    EXPECT_EQ(ui_overlaps::Overlaps({&dash().NwtScreen, &dash().OnlinePanel}),
              std::vector<std::string>{});
}

}  // namespace
