/*
 * Takes a challenge from its JSON message to the player's answer. ShowAlert stores the id, set
 * count and stake in GS::HthChallange and slides the banner in; OnButtonCLicke reads them back
 * from there to build the reply and the match. The challenge is kept in the shared GS, not in the
 * banner, so an answer uses what GS holds at the moment of the press.
 */
#include "ui/FrndReqAlertBox.h"

#include "core/GS.h"
#include "core/ScreenNames.h"
#include "core/SessionConstants.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "engine/ui/RichText.h"
#include "ui/ChallengeRequests.h"
#include "ui/ClickSound.h"
#include "ui/MatchTitle.h"
#include "ui/ServerRequests.h"

namespace {
void SetText(engine::ui::Node& node, std::string value) {
    if (!node.text) node.text.emplace();
    node.text->value = std::move(value);
}
}  // namespace

FrndReqAlertBox::FrndReqAlertBox(engine::ui::Node& trans)
    : _trans(trans),
      Name(trans.Require("Name")),
      Message(trans.Require("Message")),
      CoinValue(trans.Require("CoinValue")) {
    engine::ui::Node& picture = trans.Require("Picture");
    // The preloader is looked up with Find rather than Require because a layout may lack it.
    loader = std::make_unique<IMGLoader>(picture, picture.Find("Preloader"));
    _trans.anchoredPosition.y = kOutY;
    engine::ui::Handlers::Register(*this, "FrndReqAlertBox.OnButtonCLicke",
                                   [this](const std::string& arg) { OnButtonCLicke(arg); });
}

FrndReqAlertBox::~FrndReqAlertBox() {
    sliding_.Cancel();
}

bool FrndReqAlertBox::isIn() const {
    // Judged by the current position, not by where a slide is heading: on the way in from 150 to
    // -100 it turns true once y drops below 0.
    return _trans.anchoredPosition.y < 0;
}

void FrndReqAlertBox::Slide(float to) {
    // The old slide must stop first, or two tweens would write the same y.
    sliding_.Cancel();
    engine::ui::Node* banner = &_trans;
    sliding_ = engine::Tween::Value(*this, banner, banner->anchoredPosition.y, to, kSlideSeconds,
                                    [banner](float y) { banner->anchoredPosition.y = y; })
                   .setEase(engine::Ease::OutExpo);
}

void FrndReqAlertBox::ShowAlert(const engine::Json& data) {
    isCanClick = true;
    if (!GS::Inst) return;
    GS& gs = *GS::Inst;
    engine::json::FieldReader r(data, "FPRR");
    engine::Json comp;
    std::string id, sets, coins, picture, name;
    if (!r.GetJson("comp", comp)) return;
    engine::json::FieldReader c(comp, "FPRR comp");
    if (!c.Get("_id", id)) return;
    gs.HthChallange.ID = id;
    if (!r.Get("type", sets)) return;
    gs.HthChallange.Set = sets;
    if (!r.Get("coins", coins)) return;
    gs.HthChallange.bet_coin = coins;
    if (!c.Get("pp", picture) || !c.Get("un", name)) return;
    loader->LoadIMG(picture, false);
    SetText(Name, engine::ui::EscapeRichText(name));
    // The set count is shown as received, so "3" reads "3 Set."; it is escaped because it is
    // outside text too.
    SetText(Message, engine::ui::EscapeRichText(sets) + " Set.");
    SetText(CoinValue, engine::ui::EscapeRichText(coins));
    Slide(kInY);
}

void FrndReqAlertBox::HideAlert() {
    if (!isIn()) return;
    Slide(kOutY);
    SetText(Name, "");
    SetText(Message, "");
    loader->LoadIMG(SessionConstants::DefaultImage);
}

void FrndReqAlertBox::OnButtonCLicke(const std::string& arg) {
    if (!isCanClick) return;
    // Cleared before anything is sent, so a double tap gives one answer; the next ShowAlert allows
    // a press again.
    isCanClick = false;
    PlayClickSound();
    GS* gs = GS::Inst;
    if (gs && arg == "Accept") {
        gs->isTournament = false;
        ServerRequests::Send(requests::AFPR(gs->HthChallange));
        // These numbers serve the local match only, as the reply above uses the stored texts.
        // Unreadable values fall back to one set and a stake of 0.
        int sets = engine::json::ParseInt(gs->HthChallange.Set).value_or(1);
        float bet = engine::json::ParseFloat(gs->HthChallange.bet_coin).value_or(0);
        gs->StartNewMatch(GameMode::Online, sets, bet);
        // Made from the stored text, so "3" gives "Play Live Match THREE SET".
        if (hooks.setMatchTitle) hooks.setMatchTitle(LiveMatchTitleText(gs->HthChallange.Set));
        TennisEventManager::OpenScreen(screen::TossSelection);
        HideAlert();
        if (hooks.closeChat) hooks.closeChat();
    } else if (gs) {
        ServerRequests::Send(requests::CFPR(gs->HthChallange.ID, gs->HthChallange.Set));
    }
    // Runs after both answers, and also when there is no GS and nothing was sent.
    if (hooks.hideTossWaiting) hooks.hideTossWaiting();
}
