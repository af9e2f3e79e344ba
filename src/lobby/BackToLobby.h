#pragma once
// The lobby's ways out (BackToLobby::Inst, lives with the lobby scene):
//   - the toss screen's home button (OnBackToLobby, bound to
//     "BackToLobby.OnBackToLobby"): once the server has paired this player the
//     confirmation box asks first, because leaving costs the stake (or the
//     tournament); before that the player leaves at once;
//   - the toss screen's back key (AskToLeaveToss): the box always asks first,
//     with the stake or the tournament once paired, and "OK" leaves like the
//     home button;
//   - the dashboard's back key (AskToExitGame): the box asks "Are you sure you
//     want to exit this game?"; "OK" leaves like the home button, schedules
//     the come-back notification, tells the server the app goes away ("BCTP")
//     and quits the game.
//
// Leaving (SendPRC): in an online match with the unfinished-match marker set
// and the game server connected, the loading indicator shows and "PRC" goes
// out; the server always answers "PRCR", which brings the dashboard back
// (the dispatcher's own part). Otherwise the dashboard opens at once
// (BackToDashBoard). Either way the toss screen forgets its opponent.
//
// The box's buttons are bound to "BackToLobby.OnAlertBtnClick" ("OK", or any
// other answer); an answer counts only while the box is open, so a second tap
// while it scales away sends nothing. The box scales in and out over 0.7 s
// (ease out-expo, real time: it works while the game is frozen).
//
// Nodes: the box "BackToLobbyAlert" with its text "BackToLobbyMsg".

#include <string>

#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine::ui {
class Node;
}

class BackToLobby : public engine::Object, public engine::Singleton<BackToLobby> {
  public:
    static constexpr float kBoxSeconds = 0.7f;
    // Real seconds between the exit answer and the end of the game: the
    // requests sent with the answer leave before the connection is dropped.
    static constexpr float kQuitDelaySeconds = 1;
    static constexpr const char* kExitGameText = "Are you sure you want to exit this game?";
    static constexpr const char* kLeaveTossText = "Are you sure you want to leave this match?";

    explicit BackToLobby(engine::ui::Node& alertBox);
    ~BackToLobby() override;

    // ---- view ----
    engine::ui::Node& AlertBox;
    engine::ui::Node& MsgTxt;

    // ---- state ----
    std::string message;    // the text of the box
    bool isCanExit = true;  // false while the exit-the-game question is open

    // ---- operations ----
    void OnBackToLobby();
    void AskToExitGame();
    void AskToLeaveToss();
    void OnAlertBtnClick(const std::string& arg);
    void ShowAlertBox(bool show);
    void SendPRC();
    void BackToDashBoard();

    bool isOpen() const { return open_; }
    bool quitPending() const;

    // The warning before leaving a toss with an opponent: the stake in whole
    // coins, or the tournament when there is no stake.
    static std::string LeaveMatchText(float stake);

  private:
    void Quit();

    engine::Tween boxTween_;
    bool open_ = false;
};
