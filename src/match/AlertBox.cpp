/*
 * Turns a challenge message into an alert on screen and carries out the player's one answer.
 * Read() gives the Challenge that the constructor shows and also stores in GS, so the record there
 * is filled before any button is pressed. OnAlertBtnClick() then leads to a scene change, to a
 * refusal sent to the server, or to NotEnoughCoins(), whose timed steps end the alert. The expiry
 * set in the constructor keeps running beside all of these.
 */
#include "match/AlertBox.h"

#include "core/GS.h"
#include "engine/Ease.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/RichText.h"
#include "match/HUDLinks.h"

namespace {

void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

void SetText(engine::ui::Node& node, const std::string& value) {
    if (!node.text) node.text.emplace();
    node.text->value = value;
}

engine::Ease RandomEase() {
    return engine::kAllEases[engine::Random::Range(0, 23)];
}

}  // namespace

// The id, name and picture come from the nested "comp" object, while the sets and coins come from
// the outer one. The || chain stops at the first failed read, which fixes the reading order.
std::optional<AlertBox::Challenge> AlertBox::Read(const engine::Json& data) {
    engine::json::FieldReader r(data, "FPRR");
    engine::Json comp;
    Challenge c;
    if (!r.GetJson("comp", comp)) return std::nullopt;
    engine::json::FieldReader rc(comp, "FPRR comp");
    if (!rc.Get("_id", c.id) || !r.Get("type", c.sets) || !r.Get("coins", c.coins) ||
        !rc.Get("un", c.name) || !rc.Get("pp", c.picture))
        return std::nullopt;
    return c;
}

AlertBox::AlertBox(const engine::ui::Layout& layout, engine::ui::Node& parent, Challenge c)
    : HUDAlert(layout, kTemplate, parent),
      challenge(std::move(c)),
      loader(Part("loader")),
      SenderName(Part("SenderName")),
      AlertDetail(Part("AlertDetail")),
      Coinvalue(Part("Coinvalue")),
      not_Enough(Part("not_Enough")) {
    if (GS::Inst) {
        GS::Inst->HthChallangePlaying.ID = challenge.id;
        GS::Inst->HthChallangePlaying.Set = challenge.sets;
        GS::Inst->HthChallangePlaying.bet_coin = challenge.coins;
        GS::Inst->HthChallangePlaying.Name = challenge.name;
    }
    SetText(SenderName, engine::ui::EscapeRichText(challenge.name));
    SetText(AlertDetail, challenge.sets + " Set.");
    SetText(Coinvalue, challenge.coins);
    HUDLinks::ShowPicture(loader, challenge.picture, false);
    // Zero scale keeps the panel out of sight until NotEnoughCoins() grows it.
    SetScale(not_Enough, 0);
    OnClick("Accept", [this] { OnAlertBtnClick("Accept"); });
    OnClick("Reject", [this] { OnAlertBtnClick("Reject"); });
    if (engine::Runtime::Inst)
        engine::Invoke(
            *this, "Expire", kLifeSeconds, [this] { Destroy(); }, engine::TimeKind::Real);
}

void AlertBox::OnAlertBtnClick(const std::string& arg) {
    if (destroyed() || answered_) return;
    // Set before any work, so a second tap is ignored while the not-enough panel is still playing.
    answered_ = true;
    HUDLinks::Click();
    GS* gs = GS::Inst;
    if (arg == "Accept") {
        HUDLinks::StopMusic();
        float coins = 0, stake = 0;
        if (gs) {
            coins = engine::json::ParseFloat(gs->userInfo.Coins).value_or(0.f);
            stake = engine::json::ParseFloat(challenge.coins).value_or(0.f);
        }
        // A stake equal to the balance is enough: 500 coins cover a stake of 500, while 499 bring
        // up the panel. Coins that cannot be parsed count as 0.
        if (gs && coins >= stake) {
            gs->isAcceptReqFromPlaying = true;
            gs->isTournament = false;
            Destroy();
            gs->LoadNextScene("Menu");
        } else {
            NotEnoughCoins();
        }
        return;
    }
    if (gs && gs->gameMode == GameMode::Online) {
        engine::Json data = engine::Json::object();
        data["rUserId"] = challenge.id;
        HUDLinks::Send("CFPR", data);
    }
    Destroy();
}

void AlertBox::NotEnoughCoins() {
    // Without a runtime the panel's sequence is not started, so the alert ends at once.
    if (!engine::Runtime::Inst) {
        Destroy();
        return;
    }
    engine::ui::Node* panel = &not_Enough;
    SetScale(*panel, 0);
    engine::Tween::Value(*this, panel, 0, 1, kPanelSeconds,
                         [panel](float s) { SetScale(*panel, s); })
        .setEase(RandomEase())
        .setIgnoreTimeScale(true);
    // Shrinking starts 0.4 + 2.2 = 2.6 s after the answer and would end the alert at about 3 s.
    // The expiry is not cancelled, so an Accept 9 s after opening has the alert end at 10 s,
    // before the shrink begins.
    engine::Invoke(
        *this, "Shrink", kPanelSeconds + kPanelHold,
        [this, panel] {
            engine::Tween::Value(*this, panel, 1, 0, kPanelSeconds,
                                 [panel](float s) { SetScale(*panel, s); })
                .setEase(RandomEase())
                .setIgnoreTimeScale(true)
                .setOnComplete([this] { Destroy(); });
        },
        engine::TimeKind::Real);
}
