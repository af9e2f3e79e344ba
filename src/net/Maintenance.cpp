#include "net/Maintenance.h"

#include "core/TennisEventManager.h"
#include "engine/Runtime.h"
#include "net/TennisConfig.h"
#include "net/TimerController.h"

namespace {

// The removal count-down's text; empty while it does not run.
std::string RemovalTimerText() {
    if (!TimerController::Inst || !TimerController::Inst->isRunningMMR) return {};
    return TimerController::Inst->MMRTimer;
}

}  // namespace

Maintenance::Maintenance(engine::ui::Node& screen, LoginScreenLinks login)
    : trans(screen), timer(screen.Require("timer")), login_(std::move(login)) {
    if (!timer.text) timer.text.emplace();
    trans.localScale = engine::Vec3::zero();
    TennisEventManager::OnOpenUIScreen.Subscribe(
        *this, [this](const std::string& name) { OnOpenUIScreen(name); });
    engine::OnUpdate(*this, [this] { Update(); });
    // Made in maintenance (the start-up's, or an "Mmr" that brought the game
    // here), it shows itself: nobody else opens it in this scene.
    const bool inMaintenance = TennisConfig::Inst && TennisConfig::Inst->_serverConfig.m_Mode;
    const bool removalRunning = TimerController::Inst && TimerController::Inst->isRunningMMR;
    if (inMaintenance || removalRunning) OnOpenUIScreen(kName);
}

Maintenance::~Maintenance() = default;

void Maintenance::OnOpenUIScreen(const std::string& name) {
    if (name == kName) {
        trans.localScale = engine::Vec3::one();
        if (login_.CloseScreen) login_.CloseScreen();
    } else {
        trans.localScale = engine::Vec3::zero();
        if (login_.OpenLoginScreen) login_.OpenLoginScreen();
    }
}

void Maintenance::Update() {
    std::string text = RemovalTimerText();
    if (!text.empty()) timer.text->value = std::move(text);
}
