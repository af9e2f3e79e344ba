/*
 * Runs the result screen: finds its nodes, fills them from an offline match's globals or from the
 * server's status, and answers its buttons. The constructor hides the screen by scale and puts it
 * into MatchHooks and HUDLinks, and the destructor takes it out again. An offline result is
 * written here in full; for an online one the reason picks the buttons and DrawResult does the
 * drawing. Leaving goes through GS, which holds the game mode, the tournament and rejoin flags and
 * the scene change.
 */
#include "lifecycle/GameResult.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/RichText.h"
#include "match/Constant.h"
#include "match/HUDManager.h"
#include "services/Avatars.h"

namespace {

void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

// Without GS the mode is not Online, so the constructor keeps BtnRePlay and hides the rematch
// button.
GameMode Mode() {
    return GS::Inst ? GS::Inst->gameMode : kNoGameMode;
}

void ShowLoading() {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
}

void SetInteractable(engine::ui::Node& button, bool on) {
    if (!button.button) button.button.emplace();
    button.button->interactable = on;
}

}  // namespace

// Holds references to layout nodes, so the canvas that owns them has to outlive this object. The
// loader and `picture` share the node "loader": one fills it, the other gives the coins their
// start and end points.
InningUI::InningUI(engine::ui::Node& rect)
    : loader(std::make_unique<IMGLoader>(rect.Require("loader"))),
      picture(rect.Require("loader")),
      Name(rect.Require("Name")),
      Totalpoint(rect.Require("Totalpoint")),
      Winner(rect.Require("Winner")),
      RematchMsg(rect.Require("RematchMsg")),
      RematchMsgObj(rect.Require("RematchMsgObj")) {}

// Members are set in the order the class declares them: `screen` comes early because the other
// nodes are looked up below it, and UserRect and OppRect come before the InningUI objects built
// from them.
GameResult::GameResult(engine::ui::Node& root, const engine::ui::Layout& layoutFile)
    : layout(layoutFile),
      screen(root.Require("GameResult")),
      WinTitle(screen.Require("WinTitle")),
      Windetail(screen.Require("Windetail")),
      WinImg(screen.Require("WinImg")),
      setPoint(screen.Require("setPoint")),
      BtnHome(screen.Require("BtnHome")),
      BtnUserRematch(screen.Require("BtnUserRematch")),
      BtnRePlay(screen.Require("BtnRePlay")),
      BtnNewMatch(screen.Require("BtnNewMatch")),
      buddiesBtn(screen.Require("buddiesBtn")),
      UserRect(screen.Require("UserRect")),
      OppRect(screen.Require("OppRect")),
      UserUI(UserRect),
      OPPUI(OppRect),
      OppLeftLBLObj(screen.Require("OppLeftLBLObj")),
      OppLeftLBL(screen.Require("OppLeftLBL")),
      UserTimeoutObj(screen.Require("UserTimeoutObj")),
      coinParent(screen.Require("Coins")) {
    buddiesBtn.SetActive(false);
    OppLeftLBLObj.SetActive(false);
    UserTimeoutObj.SetActive(false);
    BtnNewMatch.SetActive(false);
    SetText(OppLeftLBL, "");
    if (Mode() == GameMode::Online)
        BtnRePlay.SetActive(false);
    else
        BtnUserRematch.SetActive(false);
    // The bubbles and the screen are hidden by scale, not by SetActive; shown() relies on this and
    // reads the scale.
    SetScale(UserUI.RematchMsgObj, 0);
    SetScale(OPPUI.RematchMsgObj, 0);
    SetScale(screen, 0);

    MatchHooks::result = this;
    HUDLinks::result = this;
    using engine::ui::Handlers;
    Handlers::Register(*this, "GameResult.OnHomeBtnClick",
                       [this](const std::string& arg) { OnHomeBtnClick(arg); });
    Handlers::Register(*this, "GameResult.OnNewMatchBtnClick",
                       [this](const std::string&) { OnNewMatchBtnClick(); });
    Handlers::Register(*this, "GameResult.OnAddFrndBtnClick",
                       [this](const std::string& arg) { OnAddFrndBtnClick(arg); });
    engine::OnUpdate(*this, [this] { OnBackKey(); });
}

GameResult::~GameResult() {
    // A hook is cleared only while it still points here, so a newer screen that has taken it over
    // keeps it.
    if (MatchHooks::result == this) MatchHooks::result = nullptr;
    if (HUDLinks::result == this) HUDLinks::result = nullptr;
}

// Creates the text part when the node has none. The value is stored as given, so callers escape
// player names first.
void GameResult::SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

bool GameResult::shown() const {
    return screen.localScale.x > 0;
}

void GameResult::OnBackKey() {
    if (!shown() || !engine::Input::backPressed()) return;
    // A home button without a button part counts as tappable; a hidden or disabled one leaves the
    // back key without effect.
    if (!BtnHome.activeInHierarchy() || (BtnHome.button && !BtnHome.button->interactable)) return;
    OnHomeBtnClick("back");
}

// ---- offline -------------------------------------------------------------------------

void GameResult::OnCheckFinalStatus() {
    // Set before the GS check, so the match is marked as stopped even when no result can be drawn.
    Constant::Game_start = false;
    Constant::game_stop = true;
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    if (!WinImg.image) WinImg.image.emplace();
    const Picture avatar = avatars::Player();
    WinImg.image->sprite = avatars::SpriteFor(avatar);
    // The stored totals grow with each call, so one finished match must lead to one call. With
    // TotWin at 4 and SetWin at 10, a 3-1 win stores 5 and 13; a 1-3 loss leaves TotWin alone and
    // stores 11.
    win = Constant::win_loss ? 1 : 0;
    if (Constant::win_loss) {
        SetText(WinTitle, "YOU WON");
        prefs::SetInt(prefs::TotWin, prefs::GetInt(prefs::TotWin) + win);
    } else {
        SetText(WinTitle, engine::ui::EscapeRichText(gs.OppInfo.Name) + " WON");
    }
    UserUI.loader->LoadIMG(avatar);
    HUDLinks::ShowPicture(*OPPUI.loader, Constant::DefaultImage);
    SetText(UserUI.Totalpoint, "TOTAL POINTS  " + std::to_string(Constant::u_score));
    SetText(OPPUI.Totalpoint, std::to_string(Constant::o_score) + "  TOTAL POINTS");
    const int mine = gs.gameInfo.UserFinalPoint;
    const int theirs = gs.gameInfo.OppFinalPoint;
    SetText(UserUI.Winner, std::to_string(mine));
    SetText(OPPUI.Winner, std::to_string(theirs));
    SetText(setPoint, std::to_string(mine) + "-" + std::to_string(theirs));
    setwin = mine;
    prefs::SetInt(prefs::SetWin, prefs::GetInt(prefs::SetWin) + setwin);
    prefs::Save();
    SetText(UserUI.Name, engine::ui::EscapeRichText(gs.userInfo.Name));
    SetText(OPPUI.Name, engine::ui::EscapeRichText(gs.OppInfo.Name));
    if (HUDLinks::Online()) HUDLinks::PreloadAd();
    Result = Constant::win_loss ? "win" : "lose";
    // Scaled up last, when the texts are in place.
    SetScale(screen, 1);
}

// ---- online ----------------------------------------------------------------------------

void GameResult::AdvertLater() {
    // Without a Runtime there is nothing to run the timer, so no advert is asked for.
    if (engine::Runtime::Inst)
        engine::Invoke(
            *this, "Advert", kAdDelay, [] { HUDLinks::Ad(); }, engine::TimeKind::Real);
}

void GameResult::OnCheckFinalStatus(const engine::Json& status) {
    if (HUDManager::Inst) SetText(HUDManager::Inst->LoadingInstruction, "");
    engine::json::FieldReader r(status, "HTHR result");
    bool isBuddy = false;
    std::string reason, type;
    if (!status.is_object()) {
        engine::log::Warning("HTHR result: the data is not an object, nothing shown");
        return;
    }
    // Fields take effect as they are read: if "reason" is missing, the buddy button has already
    // been set, but nothing is drawn and the sound is left alone.
    if (!r.Get("isBuddy", isBuddy)) return;
    buddiesBtn.SetActive(isBuddy);
    if (!r.Get("reason", reason) || !r.Get("type", type)) return;

    GS* gs = GS::Inst;
    const bool tournament = gs && gs->isTournament;
    const bool tournamentWon = tournament && type == "win";
    auto toLobby = [gs] {
        if (gs) gs->LoadNextScene("Menu");
    };
    // Reasons "1" and "2" become kinds 1 and 2 of DrawResult. For example, "1" with type "lose"
    // outside a tournament centres the home button, removes the rematch button, asks for an advert
    // after one second and draws kind 1. A tournament winner gets no drawn result: the home button
    // goes and the menu loads.
    if (reason == "1" || reason == "2") {
        BtnHome.anchoredPosition = kHomeCentre;
        if (!tournament) {
            if (gs) gs->SetPrevMatch(0);
            AdvertLater();
        } else if (tournamentWon) {
            BtnHome.SetActive(false);
            toLobby();
        }
        isNaturalWin = false;
        BtnUserRematch.SetActive(false);
        if (gs) gs->isCanRejoin = false;
        if (!tournamentWon) DrawResult(status, reason == "1" ? 1 : 2);
    } else if (reason == "3") {
        BtnUserRematch.SetActive(false);
        isNaturalWin = true;
        if (!tournament) {
            BtnHome.anchoredPosition = kHomeLeft;
            BtnUserRematch.SetActive(true);
            AdvertLater();
            DrawResult(status, 3);
        } else if (tournamentWon) {
            BtnHome.SetActive(false);
            toLobby();
        } else {
            BtnHome.anchoredPosition = kHomeCentre;
            AdvertLater();
            DrawResult(status, 3);
        }
    } else if (reason == "4") {
        AdvertLater();
        BtnHome.anchoredPosition = kHomeLeft;
        BtnUserRematch.SetActive(false);
        BtnNewMatch.SetActive(false);
        // SettleButtons looks at BtnRePlay.active, so showing the replay button here also keeps
        // the rematch button from coming back a second later.
        BtnRePlay.SetActive(true);
        isNaturalWin = true;
        DrawResult(status, 3);
    } else {
        engine::log::Warning("HTHR result: reason \"" + reason + "\" shows nothing");
    }
    // Reached for an unknown reason too, but not after one of the early returns above.
    HUDLinks::StopMusic();
    HUDLinks::StopEffects();
    HUDLinks::Mute(true);
}

// ---- buttons -----------------------------------------------------------------------------

void GameResult::OnHomeBtnClick(const std::string&) {
    // The first tap disables the button below, so a second tap ends here.
    if (BtnHome.button && !BtnHome.button->interactable) return;
    ShowLoading();
    SetInteractable(BtnHome, false);
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    // Offline only loads the menu; Online clears the flags and sends HOME without changing the
    // scene here. Any other mode does both.
    if (gs.gameMode != GameMode::Offline) {
        gs.isCanRejoin = false;
        gs.isTournament = false;
        gs.SetPrevMatch(0);
        HUDLinks::Send("HOME", engine::Json::object());
    }
    if (gs.gameMode != GameMode::Online) gs.LoadNextScene("Menu");
}

void GameResult::OnNewMatchBtnClick() {
    if (BtnNewMatch.button && !BtnNewMatch.button->interactable) return;
    ShowLoading();
    HUDLinks::Click();
    SetInteractable(BtnNewMatch, false);
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    gs.isCanRejoin = false;
    gs.isCanStartNewMatch = true;
    gs.isTournament = false;
    gs.SetPrevMatch(0);
    gs.LoadNextScene("Menu");
}

void GameResult::OnAddFrndBtnClick(const std::string&) {
    if (!buddiesBtn.active) return;
    // Hidden before the request goes out, so a second tap stops at the check above.
    buddiesBtn.SetActive(false);
    engine::Json data = engine::Json::object();
    data["rUserId"] = GS::Inst ? GS::Inst->curInningInfo.OppID : std::string();
    HUDLinks::Send("BR", data);
}

void GameResult::SetReMatchMSG(const std::string& typ, const std::string& msg) {
    InningUI& side = typ == "user" ? UserUI : OPPUI;
    SetScale(side.RematchMsgObj, 1);
    SetText(side.RematchMsg, msg);
}

// SettleButtons schedules this for the end of kRematchSeconds, when the offer of a new match
// replaces the rematch.
void GameResult::HideRematchBtn() {
    BtnNewMatch.SetActive(true);
    BtnUserRematch.SetActive(false);
}
