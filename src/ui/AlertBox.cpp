/*
 * Shows a challenge from another player during a match and carries out the answer. The constructor
 * reads the message, stores the challenger in GS, fills the nodes and arms a real-time timer that
 * ends the alert if nobody answers. A button leads to OnAlertBtnClick, which reads the stake and
 * the challenger back from GS. The ways out meet in a timer named "Close" that calls DestroySelf,
 * and the destructor then removes the nodes.
 */
#include "ui/AlertBox.h"

#include "core/GS.h"
#include "core/SceneNames.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/ui/Node.h"
#include "engine/ui/NodeTweens.h"
#include "engine/ui/RichText.h"
#include "services/SoundManager.h"
#include "ui/ChallengeRequests.h"
#include "ui/ClickSound.h"
#include "ui/ServerRequests.h"

namespace {

void SetText(engine::ui::Node& node, std::string value) {
    if (!node.text) node.text.emplace();
    node.text->value = std::move(value);
}

engine::Ease DrawnEase() {
    return engine::kAllEases[engine::Random::Range(0, AlertBox::kEasingChoices)];
}

// The listener carries the owner's life because fn captures the alert's this pointer.
void Listen(engine::ui::Node& button, const engine::Object& owner, std::function<void()> fn) {
    if (!button.button) button.button.emplace();
    button.button->listeners.push_back({owner.life(), [fn](const std::string&) { fn(); }});
}

}  // namespace

AlertBox::AlertBox(PopupList& list, engine::ui::Node& alert, const engine::Json& data)
    : Popup(list),
      root(alert),
      SenderName(alert.Require("SenderName")),
      AlertDetail(alert.Require("AlertDetail")),
      Coinvalue(alert.Require("Coinvalue")),
      not_Enough(alert.Require("not_Enough")),
      rootLife_(alert.life()) {
    engine::ui::Node& picture = alert.Require("Picture");
    loader = std::make_unique<IMGLoader>(picture, picture.Find("Preloader"));
    Listen(alert.Require("Accept"), *this, [this] { OnAlertBtnClick("Accept"); });
    Listen(alert.Require("Reject"), *this, [this] { OnAlertBtnClick("Reject"); });
    not_Enough.localScale = engine::Vec3::zero();

    HTHRequestInfo challenger;
    engine::json::FieldReader r(data, "FPRR");
    engine::Json comp;
    std::string name, pictureUrl;
    bool read = r.GetJson("comp", comp);
    engine::json::FieldReader c(comp, "FPRR comp");
    // The chain stops at the first field that fails, and no field of comp is read when comp itself
    // is missing.
    read = read && c.Get("_id", challenger.ID) && r.Get("type", challenger.Set) &&
           r.Get("coins", challenger.bet_coin) && c.Get("un", name) && c.Get("pp", pictureUrl);
    // Returns before GS is written, so a bad message leaves the stored challenger as it was. The
    // zero scale hides the alert until the timer destroys it.
    if (!read) {
        root.localScale = engine::Vec3::zero();
        Close(0);
        return;
    }
    if (GS::Inst) GS::Inst->HthChallangePlaying = challenger;
    SetText(SenderName, engine::ui::EscapeRichText(name));
    SetText(AlertDetail, engine::ui::EscapeRichText(challenger.Set) + " Set.");
    SetText(Coinvalue, engine::ui::EscapeRichText(challenger.bet_coin));
    loader->LoadIMG(pictureUrl, false);
    // Shares the name "Close" with Close(), which cancels it first, so one destroy is pending at a
    // time.
    engine::Invoke(
        *this, "Close", kLifeSeconds, [this] { DestroySelf(); }, engine::TimeKind::Real);
}

AlertBox::~AlertBox() {
    panel_.Cancel();
    // The nodes may already be gone, and root is a plain reference that cannot tell; the life
    // taken in the constructor can.
    if (engine::Alive(rootLife_)) root.Destroy();
}

void AlertBox::Close(float afterSeconds) {
    engine::CancelInvoke(*this, "Close");
    engine::Invoke(
        *this, "Close", afterSeconds, [this] { DestroySelf(); }, engine::TimeKind::Real);
}

void AlertBox::OnAlertBtnClick(const std::string& arg) {
    // The first answer wins: a second click during the closing delay or the panel animation must
    // not send or load again.
    if (answered_) return;
    answered_ = true;
    PlayClickSound();
    GS* gs = GS::Inst;
    if (arg == "Accept") {
        if (audio::SoundManager::Inst) audio::SoundManager::Inst->StopBG();
        float coins = gs ? engine::json::ParseFloat(gs->userInfo.Coins).value_or(0) : 0;
        float stake =
            gs ? engine::json::ParseFloat(gs->HthChallangePlaying.bet_coin).value_or(0) : 0;
        // Equality is enough: 500 coins cover a stake of 500. Without a GS the not-enough panel is
        // shown instead.
        if (gs && coins >= stake) {
            gs->isAcceptReqFromPlaying = true;
            gs->isTournament = false;
            root.localScale = engine::Vec3::zero();
            Close(0);
            gs->LoadNextScene(scene::Menu);
            return;
        }
        engine::ui::Node* panel = &not_Enough;
        panel->localScale = engine::Vec3::zero();
        panel_ = engine::ui::ScaleTo(*this, *panel, engine::Vec3::one(), kPanelSeconds)
                     .setEase(DrawnEase())
                     .setIgnoreTimeScale(true);
        // The panel needs 0.4 + 2.2 + 0.4 = 3 s. Accepting at 9 s would otherwise let the 10 s
        // life timer cut it off after one second.
        engine::CancelInvoke(*this, "Close");
        // Runs 2.6 s after the click, once the panel has grown and stayed. Close then waits the
        // 0.4 s of the shrink before destroying the alert.
        engine::Invoke(
            *this, "Shrink", kPanelSeconds + kPanelStays,
            [this, panel] {
                panel_ = engine::ui::ScaleTo(*this, *panel, engine::Vec3::zero(), kPanelSeconds)
                             .setEase(DrawnEase())
                             .setIgnoreTimeScale(true);
                Close(kPanelSeconds);
            },
            engine::TimeKind::Real);
        return;
    }
    if (gs && gs->gameMode == GameMode::Online)
        ServerRequests::Send(requests::CFPR(gs->HthChallangePlaying.ID));
    root.localScale = engine::Vec3::zero();
    Close(0);
}
