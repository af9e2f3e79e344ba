/*
 * Runs the permission dialog from a queued Start to a delayed DestroySelf.
 * SessionConstants::P_Allow passes the choice of button from whoever raised the dialog to Start,
 * and a press on either button clears it and closes the dialog the same way.
 */
#include "ui/MissingPerAlert.h"

#include "core/GS.h"
#include "core/Loading.h"
#include "core/SessionConstants.h"
#include "engine/Runtime.h"
#include "engine/ui/Node.h"
#include "ui/ClickSound.h"

MissingPerAlert::MissingPerAlert(PopupList& list, engine::ui::Node& dialog)
    : Popup(list),
      root(dialog),
      popUp(dialog.Require("popUp")),
      Allow(dialog.Require("Allow")),
      Pallow(dialog.Require("Pallow")),
      rootLife_(dialog.life()) {
    popUp.localScale = engine::Vec3::zero();
    for (auto* button : {&Allow, &Pallow}) {
        if (!button->button) button->button.emplace();
        // Each listener keeps its own copy of the name, since the loop variable is gone by the
        // time of a press.
        std::string arg = button->name;
        button->button->listeners.push_back(
            {life(), [this, arg](const std::string&) { OnButtonClick(arg); }});
    }
    // P_Allow is read in Start, so a value set after construction but before Start still counts.
    engine::Invoke(*this, "Start", 0, [this] { Start(); });
}

MissingPerAlert::~MissingPerAlert() {
    scaling_.Cancel();
    if (engine::Alive(rootLife_)) root.Destroy();
}

void MissingPerAlert::ScalePopUp(float from, float to) {
    scaling_.Cancel();
    engine::ui::Node* node = &popUp;
    scaling_ = engine::Tween::Value(*this, node, from, to, kScaleSeconds, [node](float s) {
                   node->localScale = {s, s, s};
               }).setEase(engine::Ease::OutExpo);
}

void MissingPerAlert::Start() {
    bool second = SessionConstants::P_Allow;
    Pallow.active = second;
    Allow.active = !second;
    ScalePopUp(0, 1);
}

void MissingPerAlert::OnButtonClick(const std::string&) {
    // The dialog stays alive while it shrinks, so further presses must be ignored.
    if (closing_) return;
    closing_ = true;
    PlayClickSound();
    if (GS::Inst) GS::Inst->isCanTouchUI = true;
    SessionConstants::P_Allow = false;
    ScalePopUp(popUp.localScale.x, 0);
    if (Loading::Inst) Loading::Inst->HideLodingIndicator();
    // The 0.6 s delay outlasts the 0.5 s shrinking, so the nodes are not removed halfway through
    // it.
    engine::Invoke(*this, "Close", kDestroyAfter, [this] { DestroySelf(); });
}
