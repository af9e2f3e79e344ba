#pragma once
// The result screen of the match scene (GameResult::Inst). It stays hidden
// (scale 0) until a result is drawn, and a drawn result stays until the scene
// is left.
//
// Two entries:
//   OnCheckFinalStatus()        an offline match has been decided on the phone
//                               (Constant::win_loss): winner, points, games, the
//                               offline totals "TotWin" and "SetWin";
//   OnCheckFinalStatus(status)  the server's end of an online match (the "data"
//                               of "HTHR"): fields read in order, and a missing
//                               field stops the handling there (logged), leaving
//                               the screen as far as it got and usable.
// Buttons: home, new match, buddy request; rematch and replay are ReMatch's.
// The back key on a drawn result does what the home button does (when it is
// shown and tappable); it never pauses the finished match.
// Timed steps (the labels, the buttons' settling, the coins, the adverts) run
// on real time and belong to the screen: leaving the scene cancels them.
//
// Nodes below "GameResult": "WinTitle", "Windetail", "WinImg", "setPoint",
// "BtnHome", "BtnUserRematch", "BtnRePlay", "BtnNewMatch", "buddiesBtn",
// "Coins" (parent of the flying coins), "UserRect" and "OppRect" (each with
// "loader", "Name", "Totalpoint", "Winner", "RematchMsgObj"/"RematchMsg"),
// "OppLeftLBLObj"/"OppLeftLBL", "UserTimeoutObj"; the template "CoinPrefeb".
// Handlers: "GameResult.OnHomeBtnClick", "GameResult.OnNewMatchBtnClick",
// "GameResult.OnAddFrndBtnClick".

#include <memory>
#include <string>

#include "core/GameStatus.h"
#include "engine/Json.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"
#include "match/HUDLinks.h"
#include "match/MatchHooks.h"
#include "services/IMGLoader.h"

// One player's side of the result; `loader` shows the picture of the node "loader".
struct InningUI {
    std::unique_ptr<IMGLoader> loader;
    engine::ui::Node &picture, &Name, &Totalpoint, &Winner, &RematchMsg, &RematchMsgObj;
    explicit InningUI(engine::ui::Node& rect);
};

class GameResult : public engine::Object,
                   public engine::Singleton<GameResult>,
                   public IMatchResult,
                   public IResultScreen {
  public:
    static constexpr float kAdDelay = 1.f;
    static constexpr float kLabelDelay = 2.f;
    static constexpr float kSettleDelay = 1.f;
    static constexpr float kRematchSeconds = 10.f;
    static constexpr int kCoins = 9;
    static constexpr float kCoinInterval = 0.1f;
    static constexpr float kCoinFlight = 0.2f;
    static constexpr engine::Vec3 kHomeCentre{0, -235, 0};
    static constexpr engine::Vec3 kHomeLeft{-75, -235, 0};

    // `root` holds the node "GameResult"; `layout` the coin template (it must
    // outlive the screen).
    GameResult(engine::ui::Node& root, const engine::ui::Layout& layout);
    ~GameResult() override;

    // ---- nodes ------------------------------------------------------------------
    const engine::ui::Layout& layout;
    engine::ui::Node& screen;
    engine::ui::Node &WinTitle, &Windetail, &WinImg, &setPoint;
    engine::ui::Node &BtnHome, &BtnUserRematch, &BtnRePlay, &BtnNewMatch, &buddiesBtn;
    engine::ui::Node &UserRect, &OppRect;
    InningUI UserUI, OPPUI;
    engine::ui::Node &OppLeftLBLObj, &OppLeftLBL, &UserTimeoutObj;
    engine::ui::Node& coinParent;
    // The canvas size in reference units, for placing the coins.
    engine::Vec2 canvasSize{1280, 720};

    // ---- state of this match scene -------------------------------------------------
    int win = 0;
    int setwin = 0;
    GameStatus LiveGameStatus;
    std::string Result;  // "win", "lose" or "tie"; empty until a result is drawn
    bool isNaturalWin = false;

    // ---- entries -------------------------------------------------------------------
    void OnCheckFinalStatus() override;
    void OnCheckFinalStatus(const engine::Json& status) override;

    // ---- buttons and the rematch ----------------------------------------------------
    void OnHomeBtnClick(const std::string& btn);
    void OnNewMatchBtnClick();
    void OnAddFrndBtnClick(const std::string& btn);
    // `typ` "user": the player's bubble; anything else: the opponent's.
    void SetReMatchMSG(const std::string& typ, const std::string& msg);
    void HideRematchBtn();

    bool shown() const override;
    int coinsFlown() const { return coinsFlown_; }
    int coinsInFlight() const;

  private:
    void OnBackKey();
    bool DrawResult(const engine::Json& status, int kind);
    void AdvertLater();
    void SettleButtons();
    engine::Routine FlyCoins(bool toUser);
    void LaunchCoin(engine::Vec2 from, engine::Vec2 to);
    engine::Vec2 CentreInCoinSpace(const engine::ui::Node& node) const;
    static void SetText(engine::ui::Node& node, const std::string& value);

    int coinsFlown_ = 0;
};
