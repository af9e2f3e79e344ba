#pragma once
// The lobby's home screen (screen name "DashBoard", MainDashboard::Inst): the
// play modes (quick play against the robot, live play for a stake, the
// tournament), the tutorial, free coins, the daily free racket, coins to
// rackets, sharing, feedback and rating, and the offline statistics.
//
// Its start-up (LobbyStart, once per lobby scene load, after every lobby
// screen exists) decides what the lobby shows first from the hand-over flags
// the previous scene left in GS, and clears each flag it acts on:
//   offline: the dashboard opens; a pending replay of the offline match
//            (isCanRePlay) presses the same quick-play button again;
//   online:  a tournament asked for again, the daily racket, maintenance
//            (which ends the start-up), the rejoin check, a challenge accepted
//            during the match, a network problem report, then the first of:
//            a new match (isCanStartNewMatch), a resumed toss
//            (isTossSelPending), an offline replay (isCanRePlay), not enough
//            coins (isReceivedNotEnoughCoin), else the rematch check; then the
//            bet screen (isCoinavailable), the tournament (isTournament), the
//            more-games pop-up and the interrupted-practice panel.
//
// OnButtonClick(arg) (bound to "MainDashboard.OnButtonClick") acts only while
// isCanClick is set: "ONE" / "THREE" / "FIVE" quick play, "OL" / "TL" / "FL"
// live play, "TOURNAMENT", "SHARE", "FB" (feedback), "RT" (rate), "HELP" (the
// tutorial match), "CB" (collects the waiting free coins, answered by "CBR");
// anything else does nothing. Live play, the
// tournament, feedback and sharing need the game server: without a
// connection they report the missing connection and leave the dashboard as
// it was.
//
// Every set-up match counts in the preferences "TotMatch" and "TotSet",
// shown on the dashboard (with the offline wins "TotWin" and "SetWin").
//
// The timers (TimerController::Inst) feed it every frame: the free-coin
// count-down, the coins waiting (the collect button is tappable while there
// are any) and, while a maintenance is announced, its count-down. It asks for
// the free-coin state on the first lobby start and after "CBR", and shows the
// maintenance box when "Mmn" arrives in the lobby.
//
// The device's back key, while the dashboard is shown and no toss screen or
// exit question is over it, asks whether to exit the game (BackToLobby).
//
// Nodes: the screen "Dashboard" with "mainavatar", "TxtFieldUserName",
// "OnlinePanel", "NwtScreen" with "NwtTowerIcon", "ColletCoinScreen" with
// "TimerTxt", "GainedcoinsTxt", "CollectCoinsBtn" and "CoinKit",
// "Tournamet_detail", "Rate_feedback_detail", "RateUsImg", "Reference_Txt",
// "StatsTxt", "MMNTimerBox" with "MMNTimerTxt", "Offlinealert"; elsewhere in
// the canvas "TossSelectionDetailTxt", "Help", "EnoughBetScreen" with
// "EnoughBetScreenPopup" and "NotCoinTxt", "MagicScreen" with
// "MagicRacketTxt", "transCanvas"; templates "BusyFrndAlertPrefb",
// "MissingPerAlertPrefb", "MoreGamesPopup".

#include <functional>
#include <string>
#include <string_view>

#include "core/GameMode.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "ui/AlertType.h"
#include "ui/PopupList.h"

namespace engine::ui {
class Canvas;
class Node;
}  // namespace engine::ui

class BusyAlertBox;

class MainDashboard : public engine::Object, public engine::Singleton<MainDashboard> {
  public:
    static constexpr const char* kScreenName = "DashBoard";
    static constexpr float kTossInitDelay = 0.5f;
    static constexpr float kTouchBackSeconds = 5;
    static constexpr int kShortestName = 4;

    explicit MainDashboard(engine::ui::Canvas& canvas);
    ~MainDashboard() override;

    // ---- view ----
    engine::ui::Canvas& canvas;
    engine::ui::Node& root;
    engine::ui::Node &mainavatar, &proimg, &TossSelectionDetailTxt, &Offlinealert, &transCanvas;
    engine::ui::Node &MMNTimerBox, &MMNTimerTxt, &TimerTxt, &CollectCoinsBtn, &GainedcoinsTxt;
    engine::ui::Node &CoinKit, &RateUsImg, &Reference_Txt, &NotCoinTxt, &Helpscreen;
    engine::ui::Node &EnoughBetScreen, &EnoughBetScreenPopup, &Tournamet_detail;
    engine::ui::Node &Rate_feedback_detail, &MagicScreen, &MagicRacketTxt, &NwtScreen;
    engine::ui::Node &NwtTowerIcon, &ColletCoinScreen, &TxtFieldUserName, &StatsTxt;
    engine::ui::Node& OnlinePanel;  // the live-play buttons; the offline banner takes their place
    PopupList popups;

    // ---- state ----
    bool isCanClick = false;
    int tot = 0;  // matches set up since this dashboard was created
    int no = 17;  // the built-in avatar while the player has no picture
    bool isTap = false;

    // ---- operations ----
    void LobbyStart();
    void OnOpenScreen(const std::string& name);
    void OnButtonClick(const std::string& str);
    void CreateSetMatch(GameMode mode, int set);
    void InitTossSelection();
    void ReMatchOffLine();
    void onDelayReplay();
    void AcceptSendRequestToplay();
    BusyAlertBox* ShowConformationMessage(AlertType type);
    void ShowMissingPerAlert();
    void ReferalDownloadAlert(int coins);
    void MagicRacket(const std::string& str);
    void ShowMaintanenceAlert(bool show);
    void OnCointoRacketClick();
    void OnHelpClick();
    void ShowNotEnoughCoins(const std::string& msg);
    void SetNotEnoughCoinText();
    void OpenBetEnoughScreen();
    void CloseBetEnoughScreen(const std::string& str);
    void HandleNwErrorResponse();
    void ResetTouch(bool on);
    void ResetTournamentClick(bool on) { isCanClick = on; }
    void RefreshStatistics();
    // The name field's edit ended: a name of 4 to 10 characters (spaces at
    // the ends dropped) becomes the player's name on the header, in the
    // profile and in the stored preference "name"; a shorter one opens the
    // name-validation alert, which puts the stored name back in the field.
    void OnNameEdited(const std::string& typed);
    bool isShown() const;

    // ---- server messages ----
    void OnReceiveReferral(const engine::Json& msg);             // "REFBATR"
    void OnReceiveCoinsInfoFromServer(const engine::Json& msg);  // "CBR" (whole envelope)
    void OnReceiveNotEnoughCoins(const engine::Json& msg);       // "NEC"
    void OnReceiveRC(const engine::Json& msg);                   // "RC"
    void OnReceiveNwError(const engine::Json& msg);              // "NWCR"

    // The texts the dashboard writes.
    static std::string ShareText(std::string_view gameName, std::string_view link);
    // The store page the rate button opens and the daily bonus's rackets, as
    // the server's configuration says.
    static std::string RateAddress();
    static int DailyBonusRackets();
    static std::string DailyRacketText(int rackets);

    // What the dashboard asks of the rest of the game (the lobby and the app
    // set these; each one unset means the feature is not there yet).
    struct Hooks {
        // whether a tournament is being played
        std::function<bool()> tournamentRunning;
        // the remote configuration (unset: the game's name and TennisConfig's
        // daily bonus rackets and store page)
        std::function<std::string()> gameName;
        std::function<int()> dailyBonusRackets;
        std::function<std::string()> rateAddress;
        // other lobby screens
        std::function<bool(std::string_view screenName)> hasScreen;
        std::function<void()> joinTournament;  // onTournamnetClick
        std::function<void()> startTournamentWithPrRound;
        std::function<void(bool sent)> openFeedback;    // admin chat when sent
        std::function<void(float stake)> newPlayStart;  // the bet check
        std::function<float()> betScreenScale;
        std::function<void()> closeProfileScreens;
        std::function<void()> showAnotherLoginAlert;
        std::function<void()> refreshBadges;
        std::function<void()> missingConnection;  // no game server for an online step
    };
    static inline Hooks hooks;

  private:
    void StartUpCommon();
    void StartUpOffline();
    void StartUpOnline();
    void EveryFrame();
    void PressHeaderOption(int id);
    void HighlightHeader(int id);
    bool NeedsServer(const char* what);
    void ShowMoreGames();
    void BlinkRateButton();
    void SetText(engine::ui::Node& node, const std::string& value);
    void Scale(engine::ui::Node& node, float s);

    engine::RoutineHandle blink_;
    engine::Tween enoughPopup_, magicTween_, practiceTween_;
};
