// The lobby's ways out: the toss screen's home button with its confirmation
// and its back key's question, leaving through the server ("PRC" / "PRCR")
// or at once, the dashboard's back key and the exit question that quits the
// game, and the rejoin check with its notice.

#include "core/Loading.h"
#include "engine/Input.h"
#include "engine/services/Application.h"
#include "lobby/BackToLobby.h"
#include "lobby/RejoinAlert.h"
#include "lobby_fixture.h"

namespace {

using lobby_test::TextOf;

// Adds what leaving needs to the lobby: the loading indicator from the overlay layout, a record of
// the reminder events, and helpers that press buttons by handler name. Most paths start with
// OnTheTossScreen or an opened dashboard, go through Home or PressBack, and end in Answer. Leaving
// a live match sends "PRC" and waits behind the indicator until Receive delivers "PRCR", whereas
// quitting the game runs on a delay. The quit request is global state, so it is cleared around
// each test.
class Leave : public lobby_test::LobbyFixture {
  protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        engine::Application::ClearQuit();
        overlay_ =
            engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/Overlay.json");
        ASSERT_TRUE(overlay_.ok());
        loading_ = std::make_unique<Loading>(overlay_.Require("Loading"));
        gs_->gameMode = GameMode::Online;
        TennisEventManager::OnSetLocalNotification.Subscribe(
            owner_, [this](bool on) { notifications_.push_back(on); });
    }
    // The lobby goes before the indicator. The quit request is cleared last because destroying a
    // lobby with a quit pending raises the request, which would leak into the next test.
    void TearDown() override {
        lobby_.reset();
        loading_.reset();
        LobbyFixture::TearDown();
        engine::Application::ClearQuit();
    }

    // A new lobby, as a new scene load makes it (the last one goes first).
    void FreshLobby() {
        // The lobby is built over the canvas, so it is released before it. Tests that loop over
        // cases need this, as MakeLobby alone would replace the canvas under a living lobby.
        lobby_.reset();
        canvas_.reset();
        MakeLobby();
    }
    BackToLobby& exit() { return lobby_->backToLobby(); }
    engine::ui::Node& Box() { return Node("BackToLobbyAlert"); }
    void Home() { engine::ui::Handlers::Call("BackToLobby.OnBackToLobby", ""); }
    void Answer(const char* arg) { engine::ui::Handlers::Call("BackToLobby.OnAlertBtnClick", arg); }
    // One frame runs with the press injected. The closing BeginFrame ends that press, so frames
    // run later by Seconds do not see it again.
    void PressBack() {
        engine::Input::BeginFrame();
        engine::Input::InjectBack();
        Frames(1);
        engine::Input::BeginFrame();
    }
    // A live match set up on the dashboard, its toss screen open.
    void OnTheTossScreen(float stake, bool paired) {
        // Leaves PrevMatch at 1, the marker of an unfinished match that SendPRC depends on.
        // Pairing is set directly on the toss screen instead of through a "PD" message, and
        // opened_ is cleared so that it lists only what leaving opens.
        FreshLobby();
        gs_->StartNewMatch(GameMode::Online, 1, stake);
        TennisEventManager::OpenScreen("TossSelection");
        toss().isOpponentMatch = paired;
        opened_.clear();
    }
    // Sent tells only whether a code went out; the count is needed to catch a request sent twice.
    int SentCount(std::string_view code) const {
        int n = 0;
        for (const auto& e : sent())
            if (e.value("en", "") == code) ++n;
        return n;
    }
    void Receive(const char* envelope) { receiver_->ReceiveData(Msg(envelope)); }

    // Declared before loading_, which is built on one of its nodes, so that members destroyed in
    // reverse order release the indicator first.
    engine::ui::Layout overlay_;
    std::unique_ptr<Loading> loading_;
    std::vector<bool> notifications_;
};

// The stake is written without grouping, unlike the header's balances: 12345678 stays "12345678".
// That value is below 2^24, so the float stake holds it exactly. A stake of 0 has no coins to name
// and gets the tournament wording.
TEST_F(Leave, AfterPairingTheBoxNamesWhatLeavingCosts) {
    struct Case {
        float stake;
        const char* text;
    };
    const Case cases[] = {
        {250, "Are you sure? \n You will lose 250 coins if you exit this match."},
        {12345678, "Are you sure? \n You will lose 12345678 coins if you exit this match."},
        {0, "Are you sure? You will lose this tournament."},
    };
    for (const Case& c : cases) {
        OnTheTossScreen(c.stake, true);
        Home();
        // Lets the box finish its opening before its state is checked; the same wait follows an
        // answer before a check that it is hidden.
        Seconds(BackToLobby::kBoxSeconds);
        EXPECT_EQ(TextOf(Node("BackToLobbyMsg")), c.text) << c.stake;
        EXPECT_TRUE(Shown(Box())) << c.stake;
        EXPECT_TRUE(exit().isOpen());
        EXPECT_FALSE(Sent("PRC")) << "nothing leaves before the answer";
        EXPECT_TRUE(opened_.empty());
    }
}

TEST_F(Leave, CancelKeepsThePlayerInTheToss) {
    OnTheTossScreen(250, true);
    Home();
    Answer("Cancel");
    Seconds(BackToLobby::kBoxSeconds);
    EXPECT_TRUE(Hidden(Box()));
    EXPECT_FALSE(Sent("PRC"));
    EXPECT_TRUE(toss().isOpponentMatch);
    EXPECT_TRUE(toss().isShown());
    EXPECT_TRUE(exit().isCanExit);
}

// Follows a confirmed leave in two halves. The answer sends "PRC", drops the saved data, forgets
// the pairing and shows the indicator; only "PRCR" then clears the marker, hides the indicator and
// opens the dashboard. The second "OK" lands while the box is closing and must not send another
// request.
TEST_F(Leave, OkLeavesOnceThroughTheServer) {
    OnTheTossScreen(250, true);
    // Stored so that its removal by the leave can be seen.
    prefs::SetString(prefs::SAVEDATA, "{\"round\":1}");
    Home();
    Answer("OK");
    Answer("OK");  // the box is on its way out
    EXPECT_EQ(SentCount("PRC"), 1);
    EXPECT_EQ(sent().back(), Msg(R"({"en":"PRC","data":{"ID":"me"}})"));
    EXPECT_FALSE(prefs::Has(prefs::SAVEDATA));
    EXPECT_TRUE(loading_->isShown());
    EXPECT_FALSE(toss().isOpponentMatch);
    EXPECT_TRUE(opened_.empty()) << "the dashboard waits for the server's answer";
    EXPECT_FALSE(engine::Application::QuitRequested());

    Receive(R"({"en":"PRCR","data":{}})");
    EXPECT_EQ(opened_, std::vector<std::string>{"DashBoard"});
    EXPECT_FALSE(loading_->isShown());
    EXPECT_EQ(gs_->PrevMatch, 0);
    EXPECT_TRUE(header().active());
}

// With no opponent there is nothing to lose, so no box is shown. "PRC" goes out only when the mode
// is online and the connection is up. In the other two cases no answer would come, so the
// dashboard opens at once and the marker is cleared on the spot.
TEST_F(Leave, WithoutAnOpponentTheHomeButtonLeavesAtOnce) {
    struct Case {
        const char* name;
        GameMode mode;
        bool connected;
        bool sendsPRC;
    };
    const Case cases[] = {
        {"searching online", GameMode::Online, true, true},
        {"online, no connection", GameMode::Online, false, false},
        {"offline toss", GameMode::Offline, true, false},
    };
    for (const Case& c : cases) {
        // The toss screen is set up connected in each round; the case's own mode and connection
        // are applied afterwards, just before the button.
        connected_ = true;
        OnTheTossScreen(100, false);
        gs_->gameMode = c.mode;
        connected_ = c.connected;
        // Starts a new record, so the "PRC" of the first case is not counted in the next ones.
        ServerRequests::StartRecording();
        Home();
        EXPECT_FALSE(exit().isOpen()) << c.name;
        EXPECT_EQ(Sent("PRC"), c.sendsPRC) << c.name;
        EXPECT_EQ(loading_->isShown(), c.sendsPRC) << c.name;
        // Leaving through the server keeps the marker until "PRCR" settles it.
        EXPECT_EQ(gs_->PrevMatch, c.sendsPRC ? 1 : 0) << c.name;
        EXPECT_EQ(opened_.empty(), c.sendsPRC) << c.name;
        if (!c.sendsPRC) {
            EXPECT_EQ(opened_, std::vector<std::string>{"DashBoard"}) << c.name;
            EXPECT_TRUE(header().active()) << c.name;
        }
    }
}

// The marker decides here: with PrevMatch at 0, SendPRC sends nothing even though the player is
// online, connected and paired.
TEST_F(Leave, SendPRCWithoutAnUnfinishedMatchOpensTheDashboard) {
    OnTheTossScreen(100, true);
    gs_->SetPrevMatch(0);
    exit().SendPRC();
    EXPECT_FALSE(Sent("PRC"));
    EXPECT_EQ(opened_, std::vector<std::string>{"DashBoard"});
    EXPECT_FALSE(toss().isOpponentMatch);
}

TEST_F(Leave, APairingThatCrossedTheLeaveIsForgottenAtPRCR) {
    OnTheTossScreen(100, false);
    Home();
    // The pairing arrives after "PRC" has gone out and sets isOpponentMatch again. Unless "PRCR"
    // cleared it, the dashboard would open with a stale opponent still recorded.
    toss().OnReceivedPlayersData(
        Msg(R"({"en":"PD","data":{"compInfo":{"pp":"https://p.example/s.png","un":"Sam"}}})"));
    ASSERT_TRUE(toss().isOpponentMatch);
    Receive(R"({"en":"PRCR","data":{}})");
    EXPECT_FALSE(toss().isOpponentMatch);
    EXPECT_EQ(opened_.back(), "DashBoard");
}

// isCanExit is false while this question is open, which is how it differs from the question about
// leaving a match. The second press must neither close the box nor count as an answer.
TEST_F(Leave, TheBackKeyOnTheDashboardAsksToExitTheGame) {
    MakeLobby();
    TennisEventManager::OpenScreen("DashBoard");
    PressBack();
    Seconds(BackToLobby::kBoxSeconds);
    EXPECT_TRUE(Shown(Box()));
    EXPECT_EQ(TextOf(Node("BackToLobbyMsg")), "Are you sure you want to exit this game?");
    EXPECT_FALSE(exit().isCanExit);
    EXPECT_FALSE(gs_->isCanTouchUI);
    // Asked again while the question is open: nothing changes, nothing quits.
    PressBack();
    EXPECT_TRUE(exit().isOpen());
    EXPECT_FALSE(exit().quitPending());

    Answer("Cancel");
    Seconds(BackToLobby::kBoxSeconds);
    EXPECT_TRUE(Hidden(Box()));
    EXPECT_TRUE(exit().isCanExit);
    EXPECT_TRUE(gs_->isCanTouchUI);
    EXPECT_TRUE(notifications_.empty());
    EXPECT_FALSE(Sent("BCTP"));
    // Waits past the quit delay to show that cancelling left no quit scheduled.
    Seconds(BackToLobby::kQuitDelaySeconds + 1);
    EXPECT_FALSE(engine::Application::QuitRequested());
}

// On the toss screen the back key asks to leave the match, never to exit the
// game: with the stake named once paired. "OK" leaves as the home button
// does, through the server.
TEST_F(Leave, TheBackKeyOnTheTossAsksToLeaveTheMatch) {
    OnTheTossScreen(250, true);
    PressBack();
    Seconds(BackToLobby::kBoxSeconds);
    EXPECT_TRUE(Shown(Box()));
    EXPECT_EQ(TextOf(Node("BackToLobbyMsg")),
              "Are you sure? \n You will lose 250 coins if you exit this match.");
    EXPECT_TRUE(exit().isCanExit);  // not the exit-the-game question
    Answer("Cancel");
    Seconds(BackToLobby::kBoxSeconds);
    EXPECT_TRUE(Hidden(Box()));
    EXPECT_TRUE(toss().isShown());

    // Unpaired, the home button would leave at once, but the back key still asks first, with a
    // text that names no stake.
    OnTheTossScreen(0, false);
    PressBack();
    Seconds(BackToLobby::kBoxSeconds);
    EXPECT_EQ(TextOf(Node("BackToLobbyMsg")), BackToLobby::kLeaveTossText);
    Answer("OK");
    EXPECT_EQ(SentCount("PRC"), 1);
    Receive(R"({"en":"PRCR","data":{}})");
    EXPECT_EQ(opened_, std::vector<std::string>{"DashBoard"});
    Seconds(BackToLobby::kQuitDelaySeconds + 1);
    EXPECT_FALSE(engine::Application::QuitRequested());
}

// An open screen other than those two gets no question, and isCanExit keeps its resting value.
TEST_F(Leave, TheBackKeyIsIgnoredAwayFromTheDashboardAndTheToss) {
    MakeLobby();
    TennisEventManager::OpenScreen("SelectCoin");
    PressBack();
    EXPECT_FALSE(exit().isOpen());
    EXPECT_TRUE(exit().isCanExit);
}

// Confirming raises the reminder event, ends tournament mode and reopens the lobby to taps, then
// waits out a delay before quitting. Without a connection "BCTP" is skipped, but the quit goes
// ahead all the same.
TEST_F(Leave, OkToTheExitQuestionSchedulesTheReminderTellsTheServerAndQuits) {
    struct Case {
        bool connected;
        bool sendsBCTP;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        engine::Application::ClearQuit();
        notifications_.clear();
        FreshLobby();
        TennisEventManager::OpenScreen("DashBoard");
        connected_ = c.connected;
        gs_->isTournament = true;
        ServerRequests::StartRecording();
        PressBack();
        Answer("OK");
        EXPECT_EQ(notifications_, std::vector<bool>{true});
        EXPECT_EQ(Sent("BCTP"), c.sendsBCTP);
        if (c.sendsBCTP) {
            EXPECT_EQ(sent().back(), Msg(R"({"en":"BCTP","data":{}})"));
        }
        EXPECT_FALSE(Sent("PRC")) << "no match to leave";
        EXPECT_FALSE(gs_->isTournament);
        EXPECT_TRUE(exit().isCanExit);
        EXPECT_TRUE(gs_->isCanTouchUI);
        // The requests get their moment to leave, on real time even when the
        // game is frozen.
        engine::Time::setTimeScale(0);
        // The two waits straddle the limit: 0.1 seconds before it nothing is requested, and 0.2
        // seconds later, 0.1 past it, the request is there.
        Seconds(BackToLobby::kQuitDelaySeconds - 0.1f);
        EXPECT_FALSE(engine::Application::QuitRequested());
        Seconds(0.2f);
        EXPECT_TRUE(engine::Application::QuitRequested());
        // The time scale is global, so it is restored before the next round and the next test.
        engine::Time::setTimeScale(1);
    }
}

// The delay belongs to the lobby, so destroying the lobby would lose a confirmed quit. The request
// is therefore raised at once on destruction instead of being dropped.
TEST_F(Leave, ALobbyDestroyedBeforeTheQuitStillQuits) {
    MakeLobby();
    TennisEventManager::OpenScreen("DashBoard");
    PressBack();
    Answer("OK");
    ASSERT_FALSE(engine::Application::QuitRequested());
    lobby_.reset();
    EXPECT_TRUE(engine::Application::QuitRequested());
}

// The check always leaves isCanRejoin false, so an offer is used once. The marker survives if
// there was an offer or a toss is still pending; with neither, it drops to 0. The stored copy in
// the prefs must agree with the one in memory.
TEST_F(Leave, TheRejoinCheckConsumesTheOfferOrClearsTheMarker) {
    struct Case {
        const char* name;
        bool canRejoin;
        bool tossPending;
        int marker;  // afterwards
    };
    const Case cases[] = {
        {"rejoin offered", true, false, 1},
        {"nothing to rejoin", false, false, 0},
        {"a toss to resume", false, true, 1},
    };
    for (const Case& c : cases) {
        FreshLobby();
        gs_->SetPrevMatch(1);
        gs_->isCanRejoin = c.canRejoin;
        gs_->isTossSelPending = c.tossPending;
        TennisEventManager::CheckForRejoin();
        EXPECT_FALSE(gs_->isCanRejoin) << c.name;
        EXPECT_EQ(gs_->PrevMatch, c.marker) << c.name;
        EXPECT_EQ(prefs::GetInt(prefs::PrevMatch), c.marker) << c.name;
    }
}

// Opening any other screen ends the notice and takes down the indicator it raised. The last step
// has no notice open, so changing screens must leave the indicator alone.
TEST_F(Leave, TheRejoinNoticeShowsWithTheIndicatorAndHidesWithIt) {
    MakeLobby();
    engine::ui::Node& notice = Node("RejoinAlert");
    EXPECT_TRUE(Hidden(notice));
    EXPECT_EQ(TextOf(Node("RejoinAlertTxt")), "Rejoining your match...");
    TennisEventManager::OpenScreen("RejoinAlert");
    EXPECT_TRUE(Shown(notice));
    EXPECT_TRUE(loading_->isShown());
    TennisEventManager::OpenScreen("SelectCoin");
    EXPECT_TRUE(Hidden(notice));
    EXPECT_FALSE(loading_->isShown());
    // An indicator another screen asked for is not the notice's to hide.
    loading_->ShowLodingIndicator();
    TennisEventManager::OpenScreen("Store");
    EXPECT_TRUE(loading_->isShown());
}

}  // namespace
