/*
 * Maps trigger names to enter actions and runs the matching one each time a trigger is set.
 */
#include "core/TriggerAnimator.h"

#include "engine/Log.h"

void TriggerAnimator::AddState(std::string trigger, Enter enter) {
    states_[std::move(trigger)] = std::move(enter);
}

bool TriggerAnimator::SetTrigger(std::string_view trigger) {
    auto it = states_.find(trigger);
    if (it == states_.end()) {
        engine::log::Warning(name_ + ": no animation state for the trigger \"" +
                             std::string(trigger) + "\"");
        return false;
    }
    state_ = it->first;
    ++count_;
    // The state is recorded first, so the action already sees it.
    if (it->second) it->second();
    return true;
}
