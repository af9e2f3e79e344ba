/*
 * Keeps the rejoin notice hidden until its own screen name is opened, and settles the
 * unfinished-match marker when a rejoin check is fired.
 */
#include "lobby/RejoinAlert.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/TennisEventManager.h"
#include "engine/ui/Node.h"

RejoinAlert::RejoinAlert(engine::ui::Node& rect) : panel(rect) {
    panel.localScale = engine::Vec3::zero();
    TennisEventManager::OnCheckRejoin.Subscribe(*this, [this] { HandleOnCheckRejoin(); });
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenScreen(name); });
}

RejoinAlert::~RejoinAlert() = default;

bool RejoinAlert::isShown() const {
    return !engine::ui::IsZeroScale(panel.localScale);
}

void RejoinAlert::HandleOnCheckRejoin() {
    GS* gs = GS::Inst;
    if (!gs) return;
    // Returning early leaves the marker alone; a second check finds the flag false and, with no
    // toss pending, clears the marker.
    if (gs->isCanRejoin) {
        gs->isCanRejoin = false;
        return;
    }
    if (!gs->isTossSelPending) gs->SetPrevMatch(0);
}

void RejoinAlert::OnOpenScreen(const std::string& name) {
    if (TennisEventManager::IsScreenFor(kScreenName, name)) {
        panel.localScale = engine::Vec3::one();
        if (Loading::Inst) Loading::Inst->ShowLodingIndicator();
        return;
    }
    // Tested before the scale is zeroed, since isShown reads that scale.
    if (!isShown()) return;
    panel.localScale = engine::Vec3::zero();
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
}
