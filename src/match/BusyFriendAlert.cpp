/*
 * Runs the box through its life by tweens and delayed calls: it grows from nothing, then leaves
 * either by a timer or by a click. Both ways end in Destroy, and closing_ lets only the first
 * click through.
 */
#include "match/BusyFriendAlert.h"

#include "engine/Ease.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "match/HUDLinks.h"

namespace {

void SetScale(engine::ui::Node& node, float s) {
    node.localScale = {s, s, s};
}

}  // namespace

BusyFriendAlert::BusyFriendAlert(const engine::ui::Layout& layout, engine::ui::Node& parent,
                                 std::string sender)
    : HUDAlert(layout, kTemplate, parent),
      senderName(std::move(sender)),
      transBox(Part("transBox")) {
    SetScale(transBox, 0);
    OnClick("OkBtn", [this] { OnButtonClick("OK"); });
    if (engine::Runtime::Inst) engine::Invoke(*this, "Open", 0, [this] { Open(); });
}

void BusyFriendAlert::Open() {
    engine::ui::Node* box = &transBox;
    engine::Tween::Value(*this, box, 0, kMatchSize, kOpenSeconds,
                         [box](float s) { SetScale(*box, s); })
        .setEase(engine::Ease::OutExpo)
        .setIgnoreTimeScale(true);
    // The timer is started only when no button can be pressed, so it never competes with a click.
    if (!Part("OkBtn").active)
        engine::Invoke(
            *this, "Close", kSelfCloseSeconds, [this] { Destroy(); }, engine::TimeKind::Real);
}

void BusyFriendAlert::OnButtonClick(const std::string&) {
    if (destroyed() || closing_) return;
    closing_ = true;
    HUDLinks::Click();
    // The opening tween may still be running and would fight the closing one over the same scale.
    engine::Tween::Cancel(&transBox);
    if (!engine::Runtime::Inst) {
        Destroy();
        return;
    }
    engine::ui::Node* box = &transBox;
    // Starts from the current scale, so a click halfway through the opening does not make the box
    // jump.
    engine::Tween::Value(*this, box, box->localScale.x, 0, kOpenSeconds,
                         [box](float s) { SetScale(*box, s); })
        .setEase(engine::Ease::OutExpo)
        .setIgnoreTimeScale(true);
    // One second outlasts the half-second shrink, so the node is still there while the tween
    // writes to it.
    engine::Invoke(
        *this, "Close", kGoneAfterOk, [this] { Destroy(); }, engine::TimeKind::Real);
}
