/*
 * Drives the lobby's toss screen: opening, resetting, the face-to-face view with its flying coins,
 * and the whole offline toss. A screen event enters through OnOpenScreen, which resets before
 * anything else; Init then offers the two search buttons online or starts the local toss offline.
 * Offline, each step schedules the next through After, while stage_ decides which taps count. The
 * outcome is written to GS and Constant before StartMatch loads the match scene. Timers and
 * routines belong to the screen object, so one Reset breaks the chain at whatever step it has
 * reached.
 */
#include "lifecycle/TossSelectionPool.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/PreferenceKeys.h"
#include "core/SceneNames.h"
#include "core/TennisEventManager.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "engine/ui/RichText.h"
#include "lifecycle/TossRequests.h"
#include "match/Constant.h"
#include "services/Avatars.h"
#include "ui/ChallengeRequests.h"
#include "ui/DataAlert.h"
#include "ui/FlyingCopy.h"
#include "ui/FrndReqAlertBox.h"
#include "ui/ServerRequests.h"

namespace {

constexpr const char* kYourChoice = "Hey! it's your choice! Please select head or tails.";
constexpr const char* kWonTheToss =
    "Congratulations! you won the toss, now please select below option.";

std::unique_ptr<IMGLoader> LoaderOn(engine::ui::Node& icon, bool own) {
    auto loader = std::make_unique<IMGLoader>(icon, icon.Find("Preloader"));
    loader->isOwnPicture = own;
    return loader;
}

}  // namespace

// Members initialise in the order the header declares them, so screen must stay declared ahead of
// the nodes and icon loaders, which are all looked up through it.
TossSelectionPool::TossSelectionPool(engine::ui::Node& screenNode, engine::graph::Node& coinParent)
    : screen(screenNode),
      FBFrndz(screen.Require("FBFrndz")),
      Globle(screen.Require("Globle")),
      Heads(screen.Require("Heads")),
      Tails(screen.Require("Tails")),
      Service(screen.Require("Service")),
      Pass(screen.Require("Pass")),
      User(screen.Require("User")),
      Opponent(screen.Require("Opponent")),
      UserNameTxt(screen.Require("UserNameTxt")),
      OppNameTxt(screen.Require("OppNameTxt")),
      UserCoinTxt(screen.Require("UserCoinTxt")),
      OppCoinTxt(screen.Require("OppCoinTxt")),
      UserCoinIcon(screen.Require("UserCoinIcon")),
      OppCoinIcon(screen.Require("OppCoinIcon")),
      VSLbl(screen.Require("VSLbl")),
      SearchingOpp(screen.Require("SearchingOpp")),
      SearchServeIcon(screen.Require("SearchServeIcon")),
      SearchPassIcon(screen.Require("SearchPassIcon")),
      waitIndicator(screen.Require("waitIndicator")),
      WaitingForRespTxt(screen.Require("WaitingForRespTxt")),
      MsgTxt(screen.Require("MsgTxt")),
      instructionTxt(screen.Require("instructionTxt")),
      HomeBtn(screen.Require("HomeBtn")),
      Footer(screen.Require("Footer")),
      Devider(screen.Require("Devider")),
      coinCutAnimParent(screen.Require("coinCutAnimParent")),
      tossavatar(screen.Require("tossavatar")),
      UserIconLoader(LoaderOn(screen.Require("UserIcon"), true)),
      OppIconLoader(LoaderOn(screen.Require("OppIcon"), false)),
      Coin3D(coinParent) {
    // SetText dereferences node.text without a check, so every label it writes gets its text
    // component here, before a handler or message can run.
    for (engine::ui::Node* text : {&UserNameTxt, &OppNameTxt, &UserCoinTxt, &OppCoinTxt,
                                   &WaitingForRespTxt, &MsgTxt, &instructionTxt})
        if (!text->text) text->text.emplace();
    // Reset and the per-frame update both write through this optional, so it must be filled before
    // either can run.
    if (!tossavatar.image) tossavatar.image.emplace();
    // Zero scale is this screen's hidden state: isShown reads the scale, not the active flag.
    screen.localScale = engine::Vec3::zero();
    waitIndicator.localScale = engine::Vec3::zero();
    for (engine::ui::Node* node : {&User, &Opponent, &FBFrndz, &Globle, &VSLbl, &Heads, &Tails,
                                   &Service, &Pass, &Footer, &SearchingOpp})
        node->localScale = engine::Vec3::zero();
    engine::ui::Handlers::Register(*this, "TossSelectionPool.OnButtonClick",
                                   [this](const std::string& arg) { OnButtonClick(arg); });
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenScreen(name); });
    TennisEventManager::OnCheckReMatch.Subscribe(*this, [this] { HandleRematch(); });
    TennisEventManager::OnUserPicLoaded.Subscribe(*this, [this] { SetUserPic(); });
    TennisEventManager::OnOppPicLoaded.Subscribe(*this, [this] { SetOppPic(); });
    RegisterMessages();
    engine::OnUpdate(*this, [this] {
        // The main avatar follows the player's avatar (chosen on the profile screen).
        tossavatar.image->sprite = avatars::SpriteFor(avatars::Player());
        if (engine::Input::backPressed()) OnBackKey();
    });
}

TossSelectionPool::~TossSelectionPool() {
    // The swing tween is held by handle, so it is stopped here and cannot go on moving the search
    // icons once the screen is destroyed.
    swing_.Cancel();
}

// ---- small helpers ---------------------------------------------------------

bool TossSelectionPool::Online() const {
    // A true result also proves that GS::Inst exists, which lets online branches use it unchecked.
    // With no GS the screen behaves as offline.
    return GS::Inst && GS::Inst->gameMode == GameMode::Online;
}

bool TossSelectionPool::isShown() const {
    return !engine::ui::IsZeroScale(screen.localScale);
}

// Without a GS to run the scaling, the node jumps straight to its final size and the wait is
// ignored; ScaleOut falls back the same way.
void TossSelectionPool::ScaleIn(engine::ui::Node& node, float wait) {
    if (GS::Inst)
        GS::Inst->ScaleObj(node, engine::Vec3::one(), wait);
    else
        node.localScale = engine::Vec3::one();
}

void TossSelectionPool::ScaleOut(engine::ui::Node& node, float wait) {
    if (GS::Inst)
        GS::Inst->ScaleObj(node, engine::Vec3::zero(), wait);
    else
        node.localScale = engine::Vec3::zero();
}

void TossSelectionPool::Hide(engine::ui::Node& node) {
    if (GS::Inst)
        GS::Inst->ScaleObj(node, engine::Vec3::zero());
    else
        node.localScale = engine::Vec3::zero();
}

void TossSelectionPool::SetText(engine::ui::Node& node, const std::string& text) {
    node.text->value = text;
}

// The timer is owned by the screen, so Reset's CancelInvoke drops it. Steps that must not outlive
// a reset belong here rather than on waitingTimer_.
void TossSelectionPool::After(const char* name, float seconds, std::function<void()> fn) {
    engine::Invoke(*this, name, seconds, std::move(fn));
}

bool TossSelectionPool::Mine(const std::string& flag, const std::string& id) const {
    // Both parts must hold: flag "1" with another player's id is false, and so is the player's own
    // id with flag "0".
    return flag == "1" && GS::Inst && id == GS::Inst->userInfo.ID;
}

// ---- opening and resetting -------------------------------------------------

bool TossSelectionPool::beingMatched() const {
    // The two flags live differently: Reset clears searchStarted_ but leaves isOpponentMatch, so a
    // pairing still counts after the screen has been reset.
    return isOpponentMatch || searchStarted_;
}

void TossSelectionPool::Reset() {
    if (hooks.mainAvatarSprite) tossavatar.image->sprite = hooks.mainAvatarSprite();
    // Timers and routines stop before the panels are hidden; otherwise a pending step such as
    // AskForTheCall could scale its buttons back in afterwards.
    engine::CancelInvoke(*this);
    engine::StopRoutines(*this);
    // A scale-in may still be waiting on its delay, like the 0.5 s one for User and Opponent.
    // Cancelling it first keeps it from undoing the Hide calls below.
    for (engine::ui::Node* node : {&Heads, &Tails, &User, &Opponent, &VSLbl, &SearchingOpp})
        engine::ui::CancelTweens(*node);
    StopSearchAnimation();
    // Stopping the routines also stops ReleaseCoins before its own clean-up, so coins still in
    // flight are destroyed here.
    coinCutAnimParent.DestroyChildren();
    Hide(SearchingOpp);
    SetText(OppNameTxt, "");
    SetText(OppCoinTxt, "");
    SetText(instructionTxt, "");
    UserCoinIcon.active = OppCoinIcon.active = Online();
    for (engine::ui::Node* node :
         {&User, &Opponent, &FBFrndz, &Globle, &VSLbl, &Heads, &Tails, &Service, &Pass, &Footer})
        Hide(*node);
    Coin3D.Hide();
    // Idle makes LocalCall and LocalChoice ignore taps until a new toss reaches the matching
    // stage.
    stage_ = Stage::Idle;
    searchStarted_ = false;
}

// Runs for every screen name, not just this one: any other name resets and hides the toss screen
// and reloads both icons, ready for the next opening.
void TossSelectionPool::OnOpenScreen(const std::string& name) {
    Reset();
    if (!TennisEventManager::IsScreenFor(kScreenName, name)) {
        Hide(screen);
        UserIconLoader->LoadIMG(avatars::Player());
        OppIconLoader->LoadIMG(Constant::DefaultImage);
        return;
    }
    // Active but still at zero scale from Reset, so it stays invisible until something scales it
    // in.
    SearchingOpp.active = true;
    if (hooks.closeProfileScreens) hooks.closeProfileScreens();
    if (DataAlert::Inst) DataAlert::Inst->ShowAlert(false);
    screen.localScale = engine::Vec3::one();
    if (hooks.setHeaderActive) hooks.setHeaderActive(false);
    // The home button stays usable through the search and the toss: leaving
    // is always answered by the server ("PRC" -> "PRCR").
    HomeBtn.active = true;
    GS* gs = GS::Inst;
    if (gs && gs->isTossSelPending) {
        // A toss resumed after a new sign-in: the opponent is known.
        gs->isTossSelPending = false;
        isOpponentMatch = true;
        if (FrndReqAlertBox::Inst) FrndReqAlertBox::Inst->HideAlert();
        OpenPlayerMatchMaking();
    }
    if (hooks.hideOnlineFriends) hooks.hideOnlineFriends();
}

// Has to follow OnOpenScreen, not precede it: the reset there would hide the buttons scaled in
// here and cancel the timer that starts the local toss.
void TossSelectionPool::Init() {
    SetText(MsgTxt, "");
    if (!Online()) {
        LocalTossSetUp();
        return;
    }
    ScaleIn(FBFrndz);
    ScaleIn(Globle);
    SetText(instructionTxt, "Select any option to play");
    if (hooks.hideOnlineFriends) hooks.hideOnlineFriends();
    Devider.active = true;
}

// ---- buttons ---------------------------------------------------------------

void TossSelectionPool::OnBackKey() {
    // The update loop reports the back key whatever screen is up, so the visibility test belongs
    // here. An inactive home button blocks the key as well.
    if (!isShown() || !HomeBtn.active || !hooks.askToLeave) return;
    hooks.askToLeave();
}

// One handler serves all the buttons, told apart by their argument; an unknown argument does
// nothing. Online or offline is decided at each tap, not when the screen opens.
void TossSelectionPool::OnButtonClick(const std::string& arg) {
    if (arg == "FB") {
        SearchOnlineFriend();
    } else if (arg == "Glob") {
        SearchRandomOpponent();
    } else if (arg == "head" || arg == "tail") {
        if (Online())
            OnlineCall(arg);
        else
            LocalCall(arg);
    } else if (arg == "service" || arg == "pass") {
        if (Online())
            OnlineChoice(arg);
        else
            LocalChoice(arg);
    }
}

// ---- face to face ------------------------------------------------------------

void TossSelectionPool::OpenPlayerMatchMaking() {
    Devider.active = false;
    SetUserPic();
    GS* gs = GS::Inst;
    if (Online()) {
        UserCoinIcon.active = OppCoinIcon.active = true;
        // Both sides show the same stake, taken from the single bet_coin of the current inning.
        std::string stake = ServerRequests::StakeText(gs->curInningInfo.bet_coin);
        SetText(UserCoinTxt, stake);
        SetText(OppCoinTxt, stake);
    } else {
        SetOppPic();
    }
    // Escaped so that markup characters in a player's name appear as plain text; the name stored
    // in GS is left as it is.
    SetText(UserNameTxt, gs ? engine::ui::EscapeRichText(gs->userInfo.Name) : "");
    ScaleIn(Footer);
    ScaleOut(FBFrndz);
    ScaleOut(Globle);
    // Players already in view are not animated again when this runs a second time. A panel at
    // scale 1 is skipped, one at 0 is scaled in after 0.5 s.
    if (User.localScale.x < 0.8f) {
        ScaleIn(User, 0.5f);
        ScaleIn(Opponent, 0.5f);
    }
    ScaleIn(VSLbl, 0.5f);
    // The coins start from the players' stake labels, so they wait 1 s, giving the panels, which
    // start growing at 0.5 s, time to appear.
    if (Online()) After("StakeAnimation", 1, [this] { StakeAnimation(); });
}

void TossSelectionPool::SetUserPic() {
    UserIconLoader->LoadIMG(avatars::Player());
}

void TossSelectionPool::SetOppPic() {
    GS* gs = GS::Inst;
    if (Online()) {
        if (gs) OppIconLoader->LoadIMG(gs->OppInfo.PicUrl, false);
        return;
    }
    if (gs && gs->isReplay) {
        gs->isReplay = false;  // a replay keeps the robot's picture
        return;
    }
    // Kept in Constant, not just loaded: OnOpenScreen loads this same image when another screen
    // opens, so a replay that skips the drawing still shows the same robot.
    Constant::DefaultImage = avatars::DrawRobot();
    OppIconLoader->LoadIMG(Constant::DefaultImage);
}

// ---- the stakes fly into the pot -----------------------------------------------

void TossSelectionPool::StakeAnimation() {
    FlyCoins(UserCoinTxt);
    FlyCoins(OppCoinTxt);
}

namespace {
// Releases five coins 0.1 s apart, at 0 to 0.4 s. The loop ends at 0.5 s and the clean-up comes at
// 2.0 s, after the last coin's move has finished at 1.4 s.
engine::Routine ReleaseCoins(TossSelectionPool* pool, const engine::ui::Node* prototype,
                             engine::ui::Node* from, engine::Vec2 canvas) {
    for (int i = 0; i < 5; ++i) {
        engine::ui::Node& parent = pool->coinCutAnimParent;
        engine::ui::Node& coin = flying::PlaceCopy(*prototype, parent, engine::Vec3::zero());
        coin.anchoredPosition = flying::PositionOver(parent, *from, canvas);
        engine::Vec3 target = flying::PositionOver(parent, pool->VSLbl, canvas);
        engine::ui::ScaleTo(*pool, coin, engine::Vec3::one(), 0.1f)
            .setEase(engine::Ease::OutElastic);
        engine::ui::MoveTo(*pool, coin, target, 1.0f).setEase(engine::Ease::OutExpo);
        engine::Life life = coin.life();
        engine::ui::Node* node = &coin;
        // Shrinking begins 0.6 s after release and ends at 0.8 s, so a coin vanishes shortly
        // before its 1 s move is over.
        engine::ui::ScaleTo(*pool, coin, engine::Vec3::zero(), 0.2f)
            .setDelay(0.5f + 0.1f)
            .setOnComplete([node, life] {
                if (engine::Alive(life)) node->active = false;
            });
        co_await engine::WaitSeconds(0.1f);
    }
    co_await engine::WaitSeconds(1.5f);
    // Empties the shared parent, including the other player's coins. That works because
    // StakeAnimation starts both routines together and they run to the same timing.
    pool->coinCutAnimParent.DestroyChildren();
}
}  // namespace

// Purely decorative: without a coin template nothing flies and the toss goes on, since no step
// waits for the coins. A canvas of 1280 by 720 is assumed when no hook supplies one.
void TossSelectionPool::FlyCoins(engine::ui::Node& from) {
    const engine::ui::Node* prototype = hooks.coinPrefab ? hooks.coinPrefab() : nullptr;
    if (!prototype) return;
    engine::Vec2 canvas = hooks.canvasSize ? hooks.canvasSize() : engine::Vec2{1280, 720};
    engine::StartRoutine(*this, ReleaseCoins(this, prototype, &from, canvas));
}

// ---- the local toss ------------------------------------------------------------

void TossSelectionPool::LocalTossSetUp() {
    GS* gs = GS::Inst;
    if (!gs) return;
    gs->OppInfo.ID = "";
    // Must be read before OpenPlayerMatchMaking, whose SetOppPic clears the flag. A replay keeps
    // the previous opponent's name and picture address; otherwise a new name such as "Te-482913"
    // is made.
    if (!gs->isReplay) {
        gs->OppInfo.Name = "Te-" + std::to_string(engine::Random::Range(100000, 1000000));
        gs->OppInfo.PicUrl = Constant::GetRobotPicUrl();
    }
    SetText(OppNameTxt, engine::ui::EscapeRichText(gs->OppInfo.Name));
    OpenPlayerMatchMaking();
    stage_ = Stage::Idle;
    After("AskForTheCall", kCallDelay, [this] { AskForTheCall(); });
}

void TossSelectionPool::AskForTheCall() {
    SetText(MsgTxt, kYourChoice);
    ScaleIn(Heads);
    ScaleIn(Tails);
    // Only from this point does LocalCall accept a tap; through the delay before it the stage is
    // Idle.
    stage_ = Stage::Calling;
}

void TossSelectionPool::LocalCall(const std::string& call) {
    if (stage_ != Stage::Calling) return;
    // Leaving Calling at once is what makes a second tap return at the check above, so only one
    // flip is ever scheduled.
    stage_ = Stage::Flipping;
    isSelectedByME = true;
    MySelection = call;
    ScaleOut(Heads);
    ScaleOut(Tails);
    int r = engine::Random::Range(0, 2);
    Coin3D.Show();
    // The draw stands for the side that lands: 0 is heads, 1 is tails. Calling "head" with r = 0
    // wins, calling "tail" with r = 0 loses.
    bool won = (call == "head" && r == 0) || (call == "tail" && r == 1);
    Coin3D.anim.SetTrigger(won ? "Head" : "Tails");
    // The result is already fixed when the coin appears; this only reveals it 4 s later. After a
    // win the serve and pass buttons follow at 5 s, after a loss StartMatch does.
    After("TossOutcome", kFlipSeconds, [this, won] {
        Coin3D.Hide();
        if (won) {
            SetText(MsgTxt, kWonTheToss);
            After("OpenServeOrPass", kChoiceDelay, [this] { OpenServeOrPass(); });
            return;
        }
        GS* gs = GS::Inst;
        // The player who lost has no choice, so a second draw, independent of the flip, settles
        // who serves.
        bool serving = engine::Random::Range(0, 2) == 1;
        if (gs) gs->curInningInfo.isMyService = serving;
        Constant::_isLive = false;
        Constant::is_Robot = false;
        SetText(MsgTxt, std::string("You lose the toss,You have to ") +
                            (serving ? "service" : "pass") + " first");
        stage_ = Stage::Starting;
        After("StartMatch", kStartDelay, [this] { StartMatch(); });
    });
}

void TossSelectionPool::OpenServeOrPass() {
    ScaleOut(Heads);
    ScaleOut(Tails);
    Coin3D.ScaleOut();
    ScaleIn(Service);
    ScaleIn(Pass);
    // Only the offline toss is tracked by stage_. Setting Choosing here is what lets LocalChoice
    // accept the tap.
    if (!Online()) stage_ = Stage::Choosing;
}

void TossSelectionPool::LocalChoice(const std::string& choice) {
    if (stage_ != Stage::Choosing) return;
    // Set before the 1 s start delay, so tapping the other button meanwhile can neither change who
    // serves nor schedule a second start.
    stage_ = Stage::Starting;
    isSelectedByME = true;
    MySelection = choice;
    ScaleOut(Service);
    ScaleOut(Pass);
    bool serving = choice == "service";
    SetText(MsgTxt, std::string("You choose to ") + (serving ? "serve" : "pass") + " first");
    if (GS::Inst) GS::Inst->curInningInfo.isMyService = serving;
    Constant::_isLive = false;
    Constant::is_Robot = false;
    After("StartMatch", kStartDelay, [this] { StartMatch(); });
}

void TossSelectionPool::StartMatch() {
    if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
    if (GS::Inst) GS::Inst->LoadNextScene(scene::TableTennis);
    Constant::isMoreGameShow = true;
}

// ---- the waiting indicator and the footer -------------------------------------

void TossSelectionPool::ShowWaitingProcess(bool show) {
    // An earlier time-out would otherwise cut the new wait short: shown at 0 s and again at 10 s,
    // the indicator now hides at 25 s, not 15 s.
    engine::CancelInvoke(waitingTimer_, "HideWaiting");
    if (!show) {
        waitIndicator.localScale = engine::Vec3::zero();
        return;
    }
    SetText(WaitingForRespTxt, "Waiting for opponent response");
    waitIndicator.localScale = engine::Vec3::one();
    engine::Invoke(waitingTimer_, "HideWaiting", kWaitingSeconds,
                   [this] { waitIndicator.localScale = engine::Vec3::zero(); });
}

// Starts no time-out of its own, so the indicator stays up until it is hidden elsewhere, for
// example by ShowWaitingProcess(false) or a time-out already pending.
void TossSelectionPool::ShowWaitingProcessBlank() {
    SetText(WaitingForRespTxt, "");
    waitIndicator.localScale = engine::Vec3::one();
}

void TossSelectionPool::HideFooter(bool hide) {
    if (hide)
        Hide(Footer);
    else
        Footer.localScale = engine::Vec3::one();
}
