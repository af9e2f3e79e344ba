#pragma once
// The toss screen of the lobby (screen name "TossSelection",
// TossSelectionPool::Inst), between choosing a match and the first serve:
//   - online it offers a random opponent ("Glob", request "PR") or an online
//     friend ("FB", request "HSFC"), and swings its search icons while the
//     server looks;
//   - it shows both players face to face, with the stakes flying into the pot;
//   - it runs the toss: online the server decides ("TSR", "TSPR"), offline the
//     local player calls and the game's generator flips the 3D coin;
//   - the toss winner serves or passes ("FINALTABLE" / "FINALTABLER" online);
//   - it fills GS and Constant for the match and loads "TableTennis" through
//     "Wait" ("GCR" online, 1 s after the choice offline).
//
// Every screen event resets the screen: its timed steps and the tweens of its
// panels stop, its panels hide; for "TossSelection" it then shows itself. The
// 15 s time-out of the waiting indicator is the only timer a reset leaves.
// The home button ("BackToLobby.OnBackToLobby") stays usable through the
// search and the toss; it goes only once "GCR" has created the match. While
// it is there the back key asks the lobby's leave-the-match question
// (hooks.askToLeave), so the screen always has a way back.
// Offline, each call and each choice is taken once: a second tap while the
// coin flies or the match is being set up does nothing.
//
// Server messages reach the On... handlers (the dispatcher routes them only
// while "Menu" is the scene). A message with a missing or unreadable field is
// logged and stops at that field; the screen stays usable.
//
// Nodes (below the screen "TossSelection"): "FBFrndz", "Globle", "Heads",
// "Tails", "Service", "Pass", "User" (with "UserNameTxt", "UserCoinTxt",
// "UserCoinIcon", "UserIcon"), "Opponent" (with "OppNameTxt", "OppCoinTxt",
// "OppCoinIcon", "OppIcon"), "VSLbl", "SearchingOpp" (with "SearchServeIcon",
// "SearchPassIcon"), "waitIndicator" (with "WaitingForRespTxt"), "MsgTxt",
// "instructionTxt", "HomeBtn", "Footer", "Devider", "coinCutAnimParent",
// "tossavatar"; the buttons are bound to "TossSelectionPool.OnButtonClick".

#include <functional>
#include <memory>
#include <string>

#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "lifecycle/TossCoin.h"
#include "services/IMGLoader.h"

namespace engine::ui {
class Node;
}

class TossSelectionPool : public engine::Object, public engine::Singleton<TossSelectionPool> {
  public:
    static constexpr const char* kScreenName = "TossSelection";
    static constexpr float kWaitingSeconds = 15;
    static constexpr float kCallDelay = 1;      // offline: face to face, then the call
    static constexpr float kFlipSeconds = 4;    // offline: the coin is shown this long
    static constexpr float kChoiceDelay = 1;    // offline: after a won toss
    static constexpr float kStartDelay = 1;     // before the match scene loads
    static constexpr float kOutcomeDelay = 3;   // online: after the coin is shown
    static constexpr float kSearchSwing = 120;  // reference units either side
    static constexpr float kSwingSeconds = 0.7f;

    TossSelectionPool(engine::ui::Node& screen, engine::graph::Node& coinParent);
    ~TossSelectionPool() override;

    // ---- state ----
    // The server paired this player ("PD"), or the opponent is known (a
    // resumed or rematch toss); cleared when the player leaves.
    bool isOpponentMatch = false;
    std::string MySelection;      // last call here: "head", "tail", "service", "pass"
    bool isSelectedByME = false;  // this player made the current toss call

    // ---- view ----
    engine::ui::Node& screen;
    engine::ui::Node &FBFrndz, &Globle, &Heads, &Tails, &Service, &Pass;
    engine::ui::Node &User, &Opponent, &UserNameTxt, &OppNameTxt, &UserCoinTxt, &OppCoinTxt;
    engine::ui::Node &UserCoinIcon, &OppCoinIcon, &VSLbl;
    engine::ui::Node &SearchingOpp, &SearchServeIcon, &SearchPassIcon;
    engine::ui::Node &waitIndicator, &WaitingForRespTxt, &MsgTxt, &instructionTxt;
    engine::ui::Node &HomeBtn, &Footer, &Devider, &coinCutAnimParent, &tossavatar;
    std::unique_ptr<IMGLoader> UserIconLoader, OppIconLoader;
    TossCoin Coin3D;

    // ---- operations ----
    void OnOpenScreen(const std::string& name);
    void Init();
    void OnButtonClick(const std::string& arg);
    void OpenPlayerMatchMaking();
    void ShowWaitingProcess(bool show);
    void ShowWaitingProcessBlank();
    void HideFooter(bool hide);
    void HandleRematch();
    void SetUserPic();
    void SetOppPic();
    void StartMatch();
    // The back key on this screen (a no-op while the screen is hidden or the
    // match is already being created).
    void OnBackKey();

    // ---- server messages (whole envelopes unless named otherwise) ----
    void OnReceivedPlayersData(const engine::Json& msg);                   // "PD"
    void OnReceivedPlayingRequestResponse(const engine::Json& msg);        // "PRR"
    void OnReceivedTossSelection(const engine::Json& msg);                 // "TSR"
    void OnReceivedTossSelectionProcessResponse(const engine::Json& msg);  // "TSPR"
    void OnReceiveFinalTableResponse(const engine::Json& data);            // "FINALTABLER" data
    void OnReceiveGCR(const engine::Json& msg);                            // "GCR"
    void OnReceivedChallenge(const engine::Json& msg);                     // "FPRR", lobby
    void OnReceivedBusy(const engine::Json& msg);                          // "BFRR", lobby
    void OnReceivedChallengeCancelled(const engine::Json& msg);            // "CFPRR"
    // Takes the messages above from the dispatcher for this screen's lifetime.
    void RegisterMessages();

    bool isShown() const;
    bool searching() const { return swing_.running(); }
    // Searching for a random opponent ("PR" sent) or paired with one: a
    // challenge that arrives now is not offered.
    bool beingMatched() const;
    // Offline: where the local toss is.
    enum class Stage { Idle, Calling, Flipping, Choosing, Starting };
    Stage stage() const { return stage_; }

    // What the screen asks of the rest of the lobby (the lobby sets these).
    struct Hooks {
        std::function<std::string()> mainAvatarSprite;        // the dashboard's avatar image
        std::function<const engine::ui::Node*()> coinPrefab;  // the flying coin template
        std::function<engine::Vec2()> canvasSize;
        std::function<void(bool active)> setHeaderActive;
        std::function<void()> closeProfileScreens;
        std::function<void()> hideOnlineFriends;
        std::function<bool()> onlineFriendsCanLoad;  // takes the load when true
        std::function<void()> showOnlineFriends;
        std::function<void()> showMissingPermission;
        std::function<void(int alertType)> showConfirmation;  // an AlertType
        std::function<void(const std::string& title)> setMatchTitle;
        std::function<void()> showTournamentScreen;
        std::function<void()> missingConnection;  // an online step with no server
        std::function<void()> askToLeave;         // the lobby's leave-the-match question
    };
    static inline Hooks hooks;

  private:
    void Reset();
    void ScaleIn(engine::ui::Node& node, float wait = 0);
    void ScaleOut(engine::ui::Node& node, float wait = 0);
    void Hide(engine::ui::Node& node);
    void SetText(engine::ui::Node& node, const std::string& text);
    void After(const char* name, float seconds, std::function<void()> fn);
    void LocalTossSetUp();
    void AskForTheCall();
    void LocalCall(const std::string& call);
    void LocalChoice(const std::string& choice);
    void OnlineCall(const std::string& call);
    void OnlineChoice(const std::string& choice);
    void SearchRandomOpponent();
    void SearchOnlineFriend();
    void OpenServeOrPass();
    void StartSearchAnimation();
    void StopSearchAnimation();
    void StakeAnimation();
    void FlyCoins(engine::ui::Node& from);
    bool Online() const;
    bool Mine(const std::string& flag, const std::string& id) const;

    struct TimerOwner : engine::Object {};
    TimerOwner waitingTimer_;  // survives the screen's reset
    engine::Tween swing_;
    Stage stage_ = Stage::Idle;
    bool searchStarted_ = false;  // "PR" sent since the last reset
};
