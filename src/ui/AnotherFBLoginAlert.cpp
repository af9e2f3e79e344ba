/*
 * Controls the sign-in notice through its node's scale alone and ties the reconnect button to the
 * callback by a named handler, registered in the constructor and removed in the destructor.
 */
#include "ui/AnotherFBLoginAlert.h"

#include "engine/Log.h"
#include "engine/ui/Handlers.h"
#include "ui/ClickSound.h"

AnotherFBLoginAlert::AnotherFBLoginAlert(engine::ui::Node& notice, std::function<void()> reconnect)
    : trans(notice), reconnect_(std::move(reconnect)) {
    trans.localScale = engine::Vec3::zero();
    engine::ui::Handlers::Register(*this, "AnotherFBLoginAlert.ClickReConnect",
                                   [this](const std::string&) { ClickReConnect(); });
}

AnotherFBLoginAlert::~AnotherFBLoginAlert() {
    engine::ui::Handlers::Unregister(*this);
}

void AnotherFBLoginAlert::OnShow() {
    trans.localScale = engine::Vec3::one();
}

void AnotherFBLoginAlert::ClickReConnect() {
    PlayClickSound();
    // Hidden before the callback runs, so a callback that shows the notice again is not undone.
    trans.localScale = engine::Vec3::zero();
    engine::log::Info("AnotherFBLoginAlert: reconnecting");
    if (reconnect_) reconnect_();
}
