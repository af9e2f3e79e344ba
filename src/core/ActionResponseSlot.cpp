/*
 * Keeps a raw handler pointer next to its owner's lifetime token, and OnSuccess tests both before
 * it makes the call.
 */
#include "core/ActionResponseSlot.h"

#include "engine/Log.h"

void ActionResponseSlot::Set(const engine::Object& owner, IActionResponse& handler) {
    Set(owner.life(), handler);
}

void ActionResponseSlot::Set(engine::Life owner, IActionResponse& handler) {
    handler_ = &handler;
    owner_ = std::move(owner);
}

void ActionResponseSlot::Clear() {
    handler_ = nullptr;
    owner_.reset();
}

bool ActionResponseSlot::IsSet() const {
    return handler_ != nullptr && engine::Alive(owner_);
}

bool ActionResponseSlot::OnSuccess(const std::string& text) {
    if (handler_ == nullptr) return false;
    if (!engine::Alive(owner_)) {
        engine::log::Info("CellActionHandler: the waiting row is gone, answer dropped");
        Clear();
        return false;
    }
    // The slot is left untouched after the call, since a Clear here would wipe a handler set from
    // inside it.
    IActionResponse* handler = handler_;
    handler->OnSuccess(text);
    return true;
}
