/*
 * Runs the life of a template-made alert: the constructor instantiates its node, Destroy stops its
 * activity and hides it, and HUDAlertList::Prune later frees it, which removes the node.
 */
#include "match/HUDAlert.h"

#include <algorithm>

#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/Tween.h"
#include "engine/ui/NodeTweens.h"

HUDAlert::HUDAlert(const engine::ui::Layout& layout, std::string_view templateName,
                   engine::ui::Node& parent)
    : box_(&layout.Instantiate(templateName, parent)), boxNode_(box_), boxLife_(box_->life()) {}

HUDAlert::~HUDAlert() {
    // Destroy nulls box_, so the node is reached through boxNode_, and boxLife_ tells whether that
    // pointer still holds.
    Destroy();
    // The overlay may already have gone with the scene's tree.
    if (engine::Alive(boxLife_) && boxNode_->parent()) boxNode_->Destroy();
}

void HUDAlert::Destroy() {
    if (destroyed_) return;
    // Set before the cancelling below, so a nested call to Destroy returns at once and
    // destructions_ stays at 1.
    destroyed_ = true;
    ++destructions_;
    engine::Tween::CancelOwned(*this);
    if (engine::Runtime::Inst) {
        engine::CancelInvoke(*this);
        engine::StopRoutines(*this);
    }
    // Hidden now; the node itself goes when the list drops the alert, outside
    // any handler of its own buttons.
    if (engine::Alive(boxLife_)) boxNode_->SetActive(false);
    box_ = nullptr;
}

engine::ui::Node& HUDAlert::Part(std::string_view name) const {
    return boxNode_->Require(name);
}

void HUDAlert::OnClick(std::string_view name, std::function<void()> fn) {
    engine::ui::Node& node = Part(name);
    if (!node.button) node.button.emplace();
    // Listeners add up: a second OnClick on the same button keeps the first.
    node.button->listeners.push_back(
        engine::ui::Listener{life(), [fn = std::move(fn)](const std::string&) { fn(); }});
}

void HUDAlertList::Prune() {
    std::erase_if(alerts_, [this](const std::unique_ptr<HUDAlert>& a) {
        if (!a->destroyed()) return false;
        ++dropped_;
        droppedDestructions_ += a->destructions();
        return true;
    });
}
