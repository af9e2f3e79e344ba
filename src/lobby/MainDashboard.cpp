/*
 * Runs the lobby's main screen: it starts matches, shows dialogs and notices, and reacts to server
 * messages about coins and the connection. Button words arrive at OnButtonClick, which leads
 * through CreateSetMatch to the bet screen online or to the toss offline. OnOpenScreen shows the
 * dashboard when its name is opened and hides it for other names. The flag isCanClick is shared by
 * these paths: starting a match turns it off, and reopening the dashboard turns it on again. Game
 * state lives in GS, which is tested for null before use, and other screens are reached through
 * hooks that may be empty.
 */
#include "lobby/MainDashboard.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/ScreenNames.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Application.h"
#include "engine/services/Share.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "engine/ui/RichText.h"
#include "lifecycle/TossSelectionPool.h"
#include "lobby/CoinToBat.h"
#include "lobby/UIHeader.h"
#include "match/Constant.h"
#include "net/SocketEventReceiver.h"
#include "net/TennisConfig.h"
#include "net/TimerController.h"
#include "services/SoundManager.h"
#include "ui/AlertTexts.h"
#include "ui/BusyAlertBox.h"
#include "ui/ChallengeRequests.h"
#include "ui/ClickSound.h"
#include "ui/DataAlert.h"
#include "ui/MatchTitle.h"
#include "ui/MissingPerAlert.h"
#include "ui/ServerRequests.h"

namespace {

engine::ui::Node& Find(engine::ui::Canvas& canvas, std::string_view name) {
    return canvas.layout().Require(name);
}

void HideLoading() {
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}
void ShowLoading() {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
}

}  // namespace

// Members are initialised in the order the class declares them, so root has to be declared ahead
// of the nodes looked up inside it. The other nodes are found from the layout as a whole, and a
// missing one stops the construction.
MainDashboard::MainDashboard(engine::ui::Canvas& c)
    : canvas(c),
      root(Find(c, "Dashboard")),
      mainavatar(root.Require("mainavatar")),
      proimg(mainavatar),
      TossSelectionDetailTxt(Find(c, "TossSelectionDetailTxt")),
      Offlinealert(root.Require("Offlinealert")),
      transCanvas(Find(c, "transCanvas")),
      MMNTimerBox(root.Require("MMNTimerBox")),
      MMNTimerTxt(root.Require("MMNTimerTxt")),
      TimerTxt(root.Require("TimerTxt")),
      CollectCoinsBtn(root.Require("CollectCoinsBtn")),
      GainedcoinsTxt(root.Require("GainedcoinsTxt")),
      CoinKit(root.Require("CoinKit")),
      RateUsImg(root.Require("RateUsImg")),
      Reference_Txt(root.Require("Reference_Txt")),
      NotCoinTxt(Find(c, "NotCoinTxt")),
      Helpscreen(Find(c, "Help")),
      EnoughBetScreen(Find(c, "EnoughBetScreen")),
      EnoughBetScreenPopup(Find(c, "EnoughBetScreenPopup")),
      Tournamet_detail(root.Require("Tournamet_detail")),
      Rate_feedback_detail(root.Require("Rate_feedback_detail")),
      MagicScreen(Find(c, "MagicScreen")),
      MagicRacketTxt(Find(c, "MagicRacketTxt")),
      NwtScreen(root.Require("NwtScreen")),
      NwtTowerIcon(root.Require("NwtTowerIcon")),
      ColletCoinScreen(root.Require("ColletCoinScreen")),
      TxtFieldUserName(root.Require("TxtFieldUserName")),
      StatsTxt(root.Require("StatsTxt")),
      OnlinePanel(root.Require("OnlinePanel")) {
    // Templates are otherwise needed only when a pop-up opens; checking here brings out a missing
    // one at creation instead of at the first dialog.
    for (const char* name : {"BusyFrndAlertPrefb", "MissingPerAlertPrefb", "MoreGamesPopup"})
        if (!c.layout().HasTemplate(name)) c.layout().Require(name);  // the same loud failure
    // Later code dereferences these parts without a check, for example the hook that hands the
    // avatar's sprite to the toss screen.
    if (!mainavatar.image) mainavatar.image.emplace();
    if (!NwtTowerIcon.image) NwtTowerIcon.image.emplace();
    if (!CollectCoinsBtn.button) CollectCoinsBtn.button.emplace();
    if (!TxtFieldUserName.inputField) TxtFieldUserName.inputField.emplace();

    // Creation: the help screen, the not-enough box and the daily racket are hidden.
    Scale(Helpscreen, 0);
    Scale(EnoughBetScreen, 0);
    Scale(MagicScreen, 0);
    Scale(root, 0);
    // Online exactly one of the two details shows, chosen by is_rate_tournament; offline, or
    // without GS, neither does.
    bool online = GS::Inst && GS::Inst->gameMode == GameMode::Online;
    if (online) {
        bool tournament = GS::Inst->is_rate_tournament;
        Tournamet_detail.active = tournament;
        Rate_feedback_detail.active = !tournament;
    } else {
        Tournamet_detail.active = false;
        Rate_feedback_detail.active = false;
    }
    if (GS::Inst) GS::Inst->_isHelp = false;

    using engine::ui::Handlers;
    Handlers::Register(*this, "MainDashboard.OnButtonClick",
                       [this](const std::string& arg) { OnButtonClick(arg); });
    Handlers::Register(*this, "MainDashboard.OnCointoRacketClick",
                       [this](const std::string&) { OnCointoRacketClick(); });
    Handlers::Register(*this, "MainDashboard.MagicRacket",
                       [this](const std::string& arg) { MagicRacket(arg); });
    Handlers::Register(*this, "MainDashboard.CloseBetEnoughScreen",
                       [this](const std::string& arg) { CloseBetEnoughScreen(arg); });
    Handlers::Register(*this, "MainDashboard.OnOfflineAlertClick", [this](const std::string&) {
        prefs::Delete(prefs::practice);
        prefs::Save();
        practiceTween_ = engine::ui::ScaleTo(*this, Offlinealert, engine::Vec3::zero(), 0.3f)
                             .setEase(engine::Ease::OutExpo);
    });
    Handlers::Register(*this, "MainDashboard.OnNameEdited",
                       [this](const std::string& typed) { OnNameEdited(typed); });
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenScreen(name); });
    engine::OnUpdate(*this, [this] { EveryFrame(); });
    SocketEventReceiver::On("CBR", *this,
                            [this](const engine::Json& e) { OnReceiveCoinsInfoFromServer(e); });
    SocketEventReceiver::On("REFBATR", *this,
                            [this](const engine::Json& e) { OnReceiveReferral(e); });
    SocketEventReceiver::On("NEC", *this,
                            [this](const engine::Json& e) { OnReceiveNotEnoughCoins(e); });
    // Registered after the timers' own handler, so the notice timer runs by now.
    SocketEventReceiver::On("Mmn", *this,
                            [this](const engine::Json&) { ShowMaintanenceAlert(true); });
    RefreshStatistics();
}

MainDashboard::~MainDashboard() {
    // The blink routine holds plain pointers to this object and its image, so it must not run on
    // after them.
    blink_.Stop();
}

void MainDashboard::SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

void MainDashboard::Scale(engine::ui::Node& node, float s) {
    if (GS::Inst)
        GS::Inst->ScaleObj(node, {s, s, s});
    else
        node.localScale = {s, s, s};
}

bool MainDashboard::isShown() const {
    return !engine::ui::IsZeroScale(root.localScale);
}

void MainDashboard::ResetTouch(bool on) {
    if (GS::Inst) GS::Inst->isCanTouchUI = on;
}

void MainDashboard::RefreshStatistics() {
    SetText(StatsTxt, "Matches played: " + std::to_string(prefs::GetInt(prefs::TotMatch)) +
                          "   Sets played: " + std::to_string(prefs::GetInt(prefs::TotSet)) +
                          "   Won: " + std::to_string(prefs::GetInt(prefs::TotWin)));
}

void MainDashboard::PressHeaderOption(int id) {
    // Without a header, option 0 can still be served by opening the dashboard directly; other
    // options do nothing.
    if (UIHeader::Inst)
        UIHeader::Inst->OnButtonClick(id);
    else if (id == 0)
        TennisEventManager::OpenScreen(screen::DashBoard);
}

void MainDashboard::HighlightHeader(int id) {
    if (UIHeader::Inst) UIHeader::Inst->HighLightOption(id);
}

// Returns true when connected; otherwise it logs what was wanted, reports the missing connection
// through the hook and returns false, so callers can simply stop.
bool MainDashboard::NeedsServer(const char* what) {
    if (ServerRequests::Connected()) return true;
    engine::log::Info(std::string("MainDashboard: ") + what +
                      " needs the game server; not connected");
    if (hooks.missingConnection) hooks.missingConnection();
    return false;
}

// ---- opening and closing ----------------------------------------------------------

void MainDashboard::OnOpenScreen(const std::string& name) {
    if (!TennisEventManager::IsScreenFor(kScreenName, name)) {
        Scale(root, 0);
        return;
    }
    if (audio::SoundManager::Inst) audio::SoundManager::Inst->StopBG();
    if (DataAlert::Inst) DataAlert::Inst->ShowAlert(false);
    // Undoes the locks that starting a match may have left behind: the button flag, the touch flag
    // and the loading indicator. Without this the buttons would stay dead after returning from the
    // bet screen.
    isCanClick = true;
    ResetTouch(true);
    HideLoading();
    Scale(root, 1);
    if (UIHeader::Inst) UIHeader::Inst->SetActive(true);
    HighlightHeader(0);
    RefreshStatistics();
    if (GS::Inst && GS::Inst->userInfo.RateUs > 0) BlinkRateButton();
}

namespace {
// One cycle takes four real seconds: a one-second fade to 0.25, a second's pause, then the same
// back to full. The life is checked after each wait, before the pointers are used, since the image
// may have gone in the meantime.
engine::Routine Blink(engine::ui::Node* image, engine::Life life, MainDashboard* owner) {
    for (;;) {
        if (!engine::Alive(life)) co_return;
        engine::ui::AlphaTo(*owner, *image, 0.25f, 1).setIgnoreTimeScale(true);
        co_await engine::WaitRealSeconds(2);
        if (!engine::Alive(life)) co_return;
        engine::ui::AlphaTo(*owner, *image, 1, 1).setIgnoreTimeScale(true);
        co_await engine::WaitRealSeconds(2);
    }
}
}  // namespace

void MainDashboard::BlinkRateButton() {
    // This runs on each opening of the dashboard while RateUs is above zero. Stopping the old
    // routine and its tweens keeps two blinks from working on the same image, and the alpha is
    // reset because a fade may have been cut off halfway.
    blink_.Stop();
    engine::ui::CancelTweens(RateUsImg);
    engine::ui::SetNodeAlpha(RateUsImg, 1);
    blink_ = engine::StartRoutine(*this, Blink(&RateUsImg, RateUsImg.life(), this));
}

// ---- the buttons ---------------------------------------------------------------------

void MainDashboard::OnButtonClick(const std::string& str) {
    if (!isCanClick) return;
    PlayClickSound();
    if (str == "ONE" || str == "THREE" || str == "FIVE") {
        // The word gives the length: "ONE" is 1 set, "THREE" 3 and "FIVE" 5. The online words
        // "OL", "TL" and "FL" map the same way.
        CreateSetMatch(GameMode::Offline, str == "ONE" ? 1 : str == "THREE" ? 3 : 5);
    } else if (str == "OL" || str == "TL" || str == "FL") {
        // Checked before CreateSetMatch, so a tap without a connection does not raise the match
        // counters.
        if (!NeedsServer("live play")) return;
        CreateSetMatch(GameMode::Online, str == "OL" ? 1 : str == "TL" ? 3 : 5);
    } else if (str == "TOURNAMENT") {
        // The connection is tested first, so the player gets the network notice even when no
        // tournament hook is set. After a successful start the buttons stay off; opening the
        // dashboard again turns them on.
        if (!NeedsServer("the tournament") || !hooks.joinTournament) return;
        isCanClick = false;
        hooks.joinTournament();
    } else if (str == "SHARE") {
        isCanClick = false;
        std::string name = hooks.gameName ? hooks.gameName() : "Table Tennis";
        std::string link = GS::Inst ? GS::Inst->ShareURL : "";
        engine::Share::ShareText(name, ShareText(name, link));
        isCanClick = true;
    } else if (str == "FB") {
        isCanClick = false;
        if (GS::Inst) GS::Inst->PreviousWindow = "DashBoard";
        bool sent = GS::Inst && GS::Inst->userInfo.isFeedBackSent;
        // The hook is tested first here, so a lobby without a feedback screen does not complain
        // about the connection.
        if (hooks.openFeedback && NeedsServer("feedback")) hooks.openFeedback(sent);
        isCanClick = true;
    } else if (str == "RT") {
        isCanClick = true;
        std::string address = hooks.rateAddress ? hooks.rateAddress() : RateAddress();
        if (address.empty())
            engine::log::Info("MainDashboard: no store page to rate the game");
        else
            engine::Application::OpenURL(address);
    } else if (str == "HELP") {
        OnHelpClick();
    } else if (str == "CB") {
        // Coins are checked before the connection, so a tap with nothing to collect stays silent.
        const bool waiting = TimerController::Inst && TimerController::Inst->GainedCoins > 0;
        if (waiting && NeedsServer("collecting free coins"))
            ServerRequests::Send(ServerRequests::Envelope("CB"));
    }
}

std::string MainDashboard::RateAddress() {
    const TennisConfig* config = TennisConfig::Inst;
    if (!config) return "";
    return config->IsIPhone() ? config->RateME_iOS : config->RateME_Android;
}

int MainDashboard::DailyBonusRackets() {
    if (hooks.dailyBonusRackets) return hooks.dailyBonusRackets();
    return TennisConfig::Inst ? TennisConfig::Inst->dailyRacket : 0;
}

std::string MainDashboard::ShareText(std::string_view gameName, std::string_view link) {
    std::string name(gameName);
    return name + " with realtime multiplayer! \n Let's play realtime " + name +
           "! Show me your solid serving skills. Dare to hit on every ball! \nShow me your "
           "receiving skills against my rocksolid serving!\n" +
           "\n" + std::string(link);
}

std::string MainDashboard::DailyRacketText(int rackets) {
    return "Hey, You have got <color=yellow>" + std::to_string(rackets) +
           "</color> FREE\nbat today!";
}

void MainDashboard::CreateSetMatch(GameMode mode, int set) {
    GS* gs = GS::Inst;
    if (!gs) return;
    // Tested before anything is changed: a lobby without a bet screen leaves the buttons, the
    // counters and the game mode as they were.
    if (mode == GameMode::Online && hooks.hasScreen && !hooks.hasScreen(screen::SelectCoin)) {
        engine::log::Info("MainDashboard: no bet screen in this lobby; live play not started");
        if (hooks.missingConnection) hooks.missingConnection();
        return;
    }
    isCanClick = false;
    ++tot;
    // A match counts from the moment it is chosen, with its full length: "FIVE" adds 1 to the
    // matches and 5 to the sets.
    prefs::SetInt(prefs::TotMatch, prefs::GetInt(prefs::TotMatch) + 1);
    prefs::SetInt(prefs::TotSet, prefs::GetInt(prefs::TotSet) + set);
    prefs::Save();
    RefreshStatistics();
    gs->gameMode = mode;
    gs->gameInfo.Gameset = set;
    gs->Gameset = set;
    SetText(TossSelectionDetailTxt, MatchTitleText(mode == GameMode::Online, set));
    if (mode == GameMode::Online) {
        // Live play goes on from the bet screen, so the toss is not opened here and curInningInfo
        // is left alone.
        TennisEventManager::OpenScreen(screen::SelectCoin);
        gs->isCanStartNewMatch = false;
        return;
    }
    // The offline match's own record, so that every reader agrees on its length.
    MatchData match;
    match.targetSets = set;
    gs->curInningInfo = match;
    InitTossSelection();
}

void MainDashboard::InitTossSelection() {
    TennisEventManager::OpenScreen(screen::TossSelection);
    // The toss screen is opened first and set up after kTossInitDelay. The pool is looked up again
    // inside the call, as it may be gone by then.
    engine::Invoke(*this, "InitToss", kTossInitDelay, [] {
        if (TossSelectionPool::Inst) TossSelectionPool::Inst->Init();
    });
}

// Replays by acting as a tap on the button with the same number of sets. OnButtonClick therefore
// decides: nothing starts while isCanClick is false, and SetCountWord has to return one of its
// words "ONE", "THREE" or "FIVE". The match is counted again in the statistics.
void MainDashboard::ReMatchOffLine() {
    GS* gs = GS::Inst;
    if (!gs) return;
    ResetTouch(false);
    SetText(TossSelectionDetailTxt, MatchTitleText(false, gs->Gameset));
    engine::Invoke(*this, "TouchBack", kTouchBackSeconds, [this] { ResetTouch(true); });
    OnButtonClick(SetCountWord(gs->Gameset));
}

void MainDashboard::onDelayReplay() {
    GS* gs = GS::Inst;
    if (!gs) return;
    ResetTouch(false);
    if (hooks.newPlayStart) hooks.newPlayStart(gs->curInningInfo.bet_coin);
    SetText(TossSelectionDetailTxt, MatchTitleText(false, gs->curInningInfo.targetSets));
    engine::Invoke(*this, "ShowLoading", 1, [] { ShowLoading(); });
    engine::Invoke(*this, "TouchBack", kTouchBackSeconds, [this] { ResetTouch(true); });
}

void MainDashboard::AcceptSendRequestToplay() {
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->isTournament = false;
    // A reference into GS, not a copy. It is read again after StartNewMatch, so that call must
    // leave HthChallangePlaying unchanged.
    const HTHRequestInfo& challenge = gs->HthChallangePlaying;
    ServerRequests::Send(requests::AFPR(challenge));
    // Set and stake are text in the challenge; unreadable ones fall back to 1 set and a stake of
    // 0.
    gs->StartNewMatch(GameMode::Online, engine::json::ParseInt(challenge.Set).value_or(1),
                      engine::json::ParseFloat(challenge.bet_coin).value_or(0));
    SetText(TossSelectionDetailTxt, LiveMatchTitleText(challenge.Set));
    TennisEventManager::OpenScreen(screen::TossSelection);
    if (TossSelectionPool::Inst) TossSelectionPool::Inst->Init();
}

void MainDashboard::OnHelpClick() {
    GS* gs = GS::Inst;
    if (!gs) return;
    isCanClick = false;
    Constant::ResetGlobalVariable();
    gs->startHelp();
    ShowLoading();
    gs->LoadNextScene(scene::TableTennis);
}

// ---- pop-ups ------------------------------------------------------------------------

BusyAlertBox* MainDashboard::ShowConformationMessage(AlertType type) {
    // Each call makes a new copy of the template. The returned pointer is never null and refers to
    // the box made through popups, so the caller must not delete it.
    engine::ui::Node& copy = canvas.layout().Instantiate("BusyFrndAlertPrefb", transCanvas);
    BusyAlertBox& box = popups.Add<BusyAlertBox>(copy);
    std::string name = GS::Inst ? GS::Inst->HthChallange.Name : "";
    if (auto text = ConfirmationFor(type, name))
        box.SetTexts(text->title, text->message, text->okShown);
    if (type == AlertType::NameValidation) {
        // The rejected entry is replaced in the field by the stored name, or by the default text
        // when none is stored.
        std::string stored = prefs::GetString(prefs::name);
        engine::ui::SetInputText(
            TxtFieldUserName, stored.empty() ? std::string(kDefaultNameFieldText) : stored, false);
    }
    return &box;
}

void MainDashboard::OnNameEdited(const std::string& typed) {
    // Strips spaces at both ends: for "  Ann " first is 2 and the last letter is at 4, so three
    // characters are kept. A name of spaces alone becomes empty.
    const auto first = typed.find_first_not_of(' ');
    const std::string name = first == std::string::npos
                                 ? ""
                                 : typed.substr(first, typed.find_last_not_of(' ') - first + 1);
    // The dialog also puts the stored name back into the field, so the short entry is not kept.
    if (engine::ui::CharacterCount(name) < kShortestName) {
        ShowConformationMessage(AlertType::NameValidation);
        return;
    }
    engine::ui::SetInputText(TxtFieldUserName, name, false);
    // An unchanged name stops here, so nothing is saved or announced for it.
    if (!GS::Inst || name == GS::Inst->userInfo.Name) return;
    GS::Inst->userInfo.Name = name;
    if (UIHeader::Inst) UIHeader::Inst->ShowName(name);
    // The offline profile keeps the name with the balances it is shown with;
    // online the stored name follows only where an offline profile exists.
    const bool online = GS::Inst->gameMode == GameMode::Online;
    if (!online && UIHeader::Inst) {
        UIHeader::Inst->SaveTheProfiledata();
    } else if (prefs::Has(prefs::name)) {
        prefs::SetString(prefs::name, name);
        prefs::Save();
    }
    TennisEventManager::UpdateUserName(name);
}

void MainDashboard::ShowMissingPerAlert() {
    engine::ui::Node& copy = canvas.layout().Instantiate("MissingPerAlertPrefb", transCanvas);
    popups.Add<MissingPerAlert>(copy);
}

void MainDashboard::ReferalDownloadAlert(int coins) {
    engine::ui::Node& copy = canvas.layout().Instantiate("BusyFrndAlertPrefb", transCanvas);
    popups.Add<BusyAlertBox>(copy).SetTexts(
        "Congratulations",
        "You got " + std::to_string(coins) + " coins as your referral downloaded the game!", true);
}

void MainDashboard::MagicRacket(const std::string& str) {
    // isTap stays set after the first answer, so a double tap on "claim" neither adds the racket
    // nor sends the request twice.
    if (isTap) return;
    isTap = true;
    if (str == "claim") {
        if (UIHeader::Inst) UIHeader::Inst->ClaimRacketAdded();
        // The bonus request carries the text "{}" in quotes as its data.
        ServerRequests::Send(ServerRequests::Envelope("CLAIM_BONUS", std::string("\"{}\"")));
    }
    // The screen waits 1.2 seconds before it shrinks, and is gone 1.4 seconds after the tap.
    magicTween_ = engine::ui::ScaleTo(*this, MagicScreen, engine::Vec3::zero(), 0.2f)
                      .setDelay(1.2f)
                      .setEase(engine::Ease::OutExpo)
                      .setIgnoreTimeScale(true);
}

void MainDashboard::ShowMaintanenceAlert(bool show) {
    if (!TimerController::Inst || !TimerController::Inst->isRunningMMN) return;
    Scale(MMNTimerBox, show ? 1.f : 0.f);
}

void MainDashboard::OnCointoRacketClick() {
    if (CoinToBat::Inst) CoinToBat::Inst->OnConvertButton();
}

void MainDashboard::ShowNotEnoughCoins(const std::string&) {
    SetText(NotCoinTxt, "You don't have enough coins for this purchase item");
}

void MainDashboard::SetNotEnoughCoinText() {
    SetText(NotCoinTxt, "You don't have enough coins for this bet");
}

void MainDashboard::OpenBetEnoughScreen() {
    EnoughBetScreen.localScale = engine::Vec3::one();
    EnoughBetScreenPopup.localScale = engine::Vec3::zero();
    enoughPopup_ = engine::ui::ScaleTo(*this, EnoughBetScreenPopup, engine::Vec3::one(), 0.5f)
                       .setEase(engine::Ease::OutExpo)
                       .setIgnoreTimeScale(true);
}

void MainDashboard::CloseBetEnoughScreen(const std::string& str) {
    // An opening tween still running would scale the pop-up up again after it was hidden.
    enoughPopup_.Cancel();
    EnoughBetScreen.localScale = engine::Vec3::zero();
    EnoughBetScreenPopup.localScale = engine::Vec3::zero();
    bool fromProfile = GS::Inst && GS::Inst->PrevScreen == UIScreen::Profile;
    if (str == "store") {
        if (fromProfile && hooks.closeProfileScreens) hooks.closeProfileScreens();
        PressHeaderOption(3);
    } else if (str == "okay") {
        // "okay" goes to header option 0 only when the bet screen is not fully open and the player
        // did not come from the profile. With a scale of 1 the player stays on the bet screen to
        // choose again; a missing hook counts as 0.
        float bet = hooks.betScreenScale ? hooks.betScreenScale() : 0;
        if (!fromProfile && bet < 1) PressHeaderOption(0);
    }
}

void MainDashboard::HandleNwErrorResponse() {
    GS* gs = GS::Inst;
    if (!gs) return;
    // Cleared first so the stored error is handled once.
    gs->isReceivedNwError = false;
    std::string flag = engine::json::ReadText(gs->NwErrorInfo, "flag").value_or("");
    std::string id = engine::json::ReadText(gs->NwErrorInfo, "ID").value_or("");
    // An empty ID is never taken as the player's own, even if userInfo.ID is empty too.
    bool own = !id.empty() && id == gs->userInfo.ID;
    // Flag "0" shows a notice for either side. With another flag the player's own error shows the
    // in-table notice, and an opponent's shows none.
    if (flag == "0")
        ShowConformationMessage(own ? AlertType::MyNWError : AlertType::OppNwError);
    else if (own)
        ShowConformationMessage(AlertType::MyNWErrorINTable);
    HideLoading();
}

// ---- server messages -------------------------------------------------------------------

void MainDashboard::OnReceiveReferral(const engine::Json& msg) {
    engine::Json data;
    int coins = 0;
    engine::json::FieldReader r(msg, "REFBATR");
    if (!r.GetJson("data", data)) return;
    engine::json::FieldReader d(data, "REFBATR data");
    if (!d.Get("inf", coins)) return;
    if (coins > 0) ReferalDownloadAlert(coins);
}

void MainDashboard::OnReceiveCoinsInfoFromServer(const engine::Json& msg) {
    // Set before the checks below, so the buttons work again even when the message is unreadable
    // or meant for another user.
    isCanClick = true;
    GS* gs = GS::Inst;
    if (!gs) return;
    engine::json::FieldReader r(msg, "CBR");
    std::string user;
    int coins = 0;
    if (!r.Get("userId", user) || !r.Get("coinsCount", coins)) return;
    if (user != gs->userInfo.ID) return;
    gs->CoinCount = coins;
    TimerController* timers = TimerController::Inst;
    if (timers) timers->GainedCoins = 100;
    SetText(GainedcoinsTxt, "0");
    if (timers) timers->GetCollectableCoinsFromServer();
    CoinKit.active = false;
}

void MainDashboard::OnReceiveNotEnoughCoins(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    // Profile is kept because CloseBetEnoughScreen uses it to decide where the player returns to;
    // whatever else was there becomes Dashboard.
    if (gs->PrevScreen != UIScreen::Profile) gs->PrevScreen = UIScreen::Dashboard;
    ShowNotEnoughCoins(engine::json::Print(msg));
    OpenBetEnoughScreen();
}

void MainDashboard::OnReceiveRC(const engine::Json&) {
    // In the menu, opening the dashboard hides the indicator again through OnOpenScreen; in
    // another scene this handler leaves it up.
    ShowLoading();
    if (GS::Inst && GS::Inst->GetCurrentScene() == scene::Menu)
        TennisEventManager::OpenScreen(screen::DashBoard);
}

void MainDashboard::OnReceiveNwError(const engine::Json& msg) {
    GS* gs = GS::Inst;
    if (!gs) return;
    engine::Json data;
    engine::json::FieldReader r(msg, "NWCR");
    if (!r.GetJson("data", data) || !data.is_object()) return;
    // The error is kept in GS so that it outlasts the change of scene; HandleNwErrorResponse reads
    // it from there and clears the mark.
    gs->isReceivedNwError = true;
    gs->NwErrorInfo = data;
    gs->LoadNextScene(scene::Menu);
}
