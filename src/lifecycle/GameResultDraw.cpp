// Drawing an online result on the result screen, settling its buttons and
// the flight of the coins from the loser's picture to the winner's.

#include "core/GS.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/NodeTweens.h"
#include "engine/ui/RectMath.h"
#include "engine/ui/RichText.h"
#include "lifecycle/GameResult.h"
#include "services/Avatars.h"

namespace {

void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

void SetInteractable(engine::ui::Node& button, bool on) {
    if (!button.button) button.button.emplace();
    button.button->interactable = on;
}

// One player of an "HTHR": name, total points and games won, in that order.
struct Side {
    // Kept as text because the values go into the labels as they arrive; nothing here calculates
    // with them.
    std::string name, points, games;
};

// Stops at the first missing field and returns false; the fields before it are already in `side`,
// so a caller must not use it after a failure.
bool ReadSide(engine::json::FieldReader& top, const char* key, Side& side) {
    engine::Json player;
    if (!top.GetJson(key, player)) return false;
    engine::json::FieldReader r(player, std::string("HTHR ") + key);
    return r.Get("un", side.name) && r.Get("tp", side.points) && r.Get("winset", side.games);
}

}  // namespace

// Fills the texts, starts the timed steps and then shows the screen. `kind` is 1 for missed
// serves, 2 for a player who left and 3 for a match without either. A missing name, score or type
// returns false before the scale is touched, so a hidden screen stays hidden.
bool GameResult::DrawResult(const engine::Json& status, int kind) {
    LiveGameStatus.Reset();
    engine::json::FieldReader r(status, "HTHR result");
    if (!r.Get("type", Result)) return false;
    Side me, opp;
    if (!ReadSide(r, "userInfo", me)) return false;
    // Written before the opponent is read: if "compInfo" is incomplete, the player's name and half
    // of LiveGameStatus are already new.
    SetText(UserUI.Name, engine::ui::EscapeRichText(me.name));
    LiveGameStatus.playerIning.Name = me.name;
    LiveGameStatus.playerIning.Totalpoint = me.points;
    LiveGameStatus.playerIning.Winner = me.games;
    if (!ReadSide(r, "compInfo", opp)) return false;
    SetText(OPPUI.Name, engine::ui::EscapeRichText(opp.name));
    LiveGameStatus.oppIning.Name = opp.name;
    LiveGameStatus.oppIning.Totalpoint = opp.points;
    LiveGameStatus.oppIning.Winner = opp.games;

    SetText(UserUI.Totalpoint, "TOTAL POINTS  " + me.points);
    SetText(UserUI.Winner, "WINNERS  " + me.games);
    SetText(OPPUI.Totalpoint, opp.points + "  TOTAL POINTS");
    SetText(OPPUI.Winner, opp.games + "  WINNERS");
    SetText(setPoint, me.games + "  -  " + opp.games);

    // Timers and routines need the Runtime. Without it the result is still drawn, but with no late
    // labels, coins or settling of the buttons.
    const bool timed = engine::Runtime::Inst != nullptr;
    if (Result == "win") {
        SetText(WinTitle, "YOU WON");
        if (kind == 3) SetInteractable(BtnUserRematch, true);
        if ((kind == 1 || kind == 2) && timed) {
            // Captured by value below, because the callback runs two seconds later, long after
            // this function has returned.
            const std::string label = kind == 2 ? "LEFT" : "TIME OUT";
            engine::Invoke(
                *this, "OppLabel", kLabelDelay,
                [this, label] {
                    OppLeftLBLObj.SetActive(true);
                    SetText(OppLeftLBL, label);
                },
                engine::TimeKind::Real);
        }
        SetText(Windetail, "Congratulation! You won this match !");
        if (timed) engine::StartRoutine(*this, FlyCoins(true));
    } else if (Result == "lose") {
        SetText(WinTitle, engine::ui::EscapeRichText(opp.name) + " WON");
        // Only kind 3 enables the rematch button. For kinds 1 and 2 the detail line says why the
        // match was lost, and UserTimeoutObj follows after two seconds.
        if (kind == 3) {
            SetInteractable(BtnUserRematch, true);
            SetText(Windetail, "Oops! You need to practice more");
        } else {
            SetText(Windetail,
                    kind == 2 ? "Oops! You left" : "Oops! You missed 3 chances to serve");
            if (timed)
                engine::Invoke(
                    *this, "UserLabel", kLabelDelay, [this] { UserTimeoutObj.SetActive(true); },
                    engine::TimeKind::Real);
        }
        if (timed) engine::StartRoutine(*this, FlyCoins(false));
    } else if (Result == "tie") {
        SetInteractable(BtnUserRematch, true);
        SetText(WinTitle, "IT'S TIE");
        SetText(Windetail, "Oops! You need to practice more");
    } else {
        // The screen is still shown, with names and points but with the title and detail it had
        // before.
        engine::log::Warning("HTHR result: type \"" + Result + "\" is none of win, lose, tie");
    }
    SetScale(screen, 1);
    if (timed)
        engine::Invoke(
            *this, "SettleButtons", kSettleDelay, [this] { SettleButtons(); },
            engine::TimeKind::Real);

    // Pictures are read after the screen is shown and with their own reader, so a missing one
    // costs only that picture and the result still counts as drawn.
    std::string myPicture, oppPicture;
    engine::json::FieldReader pictures(status, "HTHR pictures");
    engine::Json user, comp;
    if (pictures.GetJson("userInfo", user) && pictures.GetJson("compInfo", comp)) {
        engine::json::FieldReader ru(user, "HTHR userInfo"), rc(comp, "HTHR compInfo");
        // The player's side shows the avatar every other screen shows.
        if (ru.Get("pp", myPicture)) UserUI.loader->LoadIMG(avatars::Player());
        if (rc.Get("pp", oppPicture)) HUDLinks::ShowPicture(*OPPUI.loader, oppPicture, false);
    }
    return true;
}

// Runs one second after drawing. A played-out match outside a tournament offers the rematch for
// ten more seconds, so HideRematchBtn comes about 11 seconds after the result. Reasons "1" and "2"
// skip this because isNaturalWin is false, reason "4" because the replay button is active.
void GameResult::SettleButtons() {
    GS* gs = GS::Inst;
    const bool tournament = gs && gs->isTournament;
    // Where the replay button is offered it takes the rematch button's place.
    if (isNaturalWin && !tournament && !BtnRePlay.active) {
        BtnUserRematch.SetActive(true);
        engine::Invoke(
            *this, "HideRematchBtn", kRematchSeconds, [this] { HideRematchBtn(); },
            engine::TimeKind::Real);
    }
    // A tournament goes on only for its winner.
    if (gs) gs->isTournament = tournament && Result == "win";
}

// ---- the coins ------------------------------------------------------------------------------

engine::Vec2 GameResult::CentreInCoinSpace(const engine::ui::Node& node) const {
    // Gives the node's centre as an offset from the centre of the coins' parent. With the node at
    // (900, 500) and the parent at (640, 360) the result is (260, 140). Both rectangles need the
    // same canvasSize.
    engine::Vec2 at = engine::ui::WorldRect(node, canvasSize).center();
    engine::Vec2 origin = engine::ui::WorldRect(coinParent, canvasSize).center();
    return at - origin;
}

// Waits before each coin: the first leaves after 0.1 seconds, the ninth after about 0.9, and lands
// 0.2 later. The end points are worked out again for each coin, so they follow a picture that
// moves meanwhile. In a tournament no coin flies.
engine::Routine GameResult::FlyCoins(bool toUser) {
    if (GS::Inst && GS::Inst->isTournament) co_return;
    for (int i = 0; i < kCoins; ++i) {
        co_await engine::WaitRealSeconds(kCoinInterval);
        engine::ui::Node& from = toUser ? OPPUI.picture : UserUI.picture;
        engine::ui::Node& to = toUser ? UserUI.picture : OPPUI.picture;
        LaunchCoin(CentreInCoinSpace(from), CentreInCoinSpace(to));
    }
}

void GameResult::LaunchCoin(engine::Vec2 from, engine::Vec2 to) {
    engine::ui::Node& coin = layout.Instantiate("CoinPrefeb", coinParent);
    ++coinsFlown_;
    coin.anchoredPosition = {from.x, from.y, 0};
    engine::ui::MoveTo(*this, coin, {to.x, to.y, 0}, kCoinFlight)
        .setEase(engine::Ease::OutExpo)
        .setIgnoreTimeScale(true);
    // The callback takes the pointer and the life token by value and asks the token first: the
    // node may be gone by then, and the pointer must not be followed until Alive has confirmed it.
    engine::ui::Node* node = &coin;
    engine::Life life = coin.life();
    engine::ui::ScaleTo(*this, coin, {0.5f, 0.5f, 0.5f}, kCoinFlight)
        .setIgnoreTimeScale(true)
        .setOnComplete([node, life] {
            if (engine::Alive(life) && node->parent()) node->Destroy();
        });
}

// Coins are the children of coinParent and are destroyed on landing, so the child count is the
// number still flying.
int GameResult::coinsInFlight() const {
    return coinParent.childCount();
}
