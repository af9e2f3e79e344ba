/*
 * Shows and hides a busy indicator by scaling its node and triggering animator states that start
 * or stop the spinner tween. Showing normally books a hide call by name; an explicit hide cancels
 * it, and both ways end in the same method. Hiding finishes by checking whether a lost connection
 * must be reported.
 */
#include "core/Loading.h"

#include <cmath>

#include "core/GS.h"
#include "core/SceneNames.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/Runtime.h"

namespace {
constexpr const char* kHideCall = "HideLodingIndicator";
constexpr float kDefaultTimeOut = 20;
}  // namespace

Loading::Loading(engine::ui::Node& trans)
    : trans(trans), spinner_(trans.Require("LoadingSpinner")) {
    trans.localScale = engine::Vec3::zero();

    // Each start cancels the running turn and resets the angle, so two tweens never drive the
    // spinner together.
    auto turn = [this](float scale) {
        turning_.Cancel();
        spinner_.rotation = 0;
        spinner_.localScale = {scale, scale, 1};
        engine::ui::Node* spinner = &spinner_;
        // Clockwise: the rotation is counter-clockwise in degrees.
        turning_ = engine::Tween::Value(*this, spinner, 0, -360, kTurnSeconds,
                                        [spinner](float deg) { spinner->rotation = deg; })
                       .setLoopClamp(-1)
                       .setIgnoreTimeScale(true);
    };
    anim.AddState("Play", [turn] { turn(1); });
    anim.AddState("PlayHD", [turn] { turn(kLobbySpinnerScale); });
    anim.AddState("Stop", [this] {
        turning_.Cancel();
        spinner_.rotation = 0;
    });
}

Loading::~Loading() {
    turning_.Cancel();
}

void Loading::ShowLodingIndicator() {
    if (isShown()) return;  // already up: its time-out stands
    trans.localScale = engine::Vec3::one();
    bool lobby = GS::Inst && GS::Inst->GetCurrentScene() == scene::Menu;
    anim.SetTrigger(lobby ? "PlayHD" : "Play");
    if (SessionConstants::reJoinBatMove) return;
    engine::Invoke(*this, kHideCall, TimeOutSeconds(), [this] { HideLodingIndicator(); });
}

// There is no isShown test here, so a call while already hidden still reaches the connection
// check.
void Loading::HideLodingIndicator() {
    engine::CancelInvoke(*this, kHideCall);
    trans.localScale = engine::Vec3::zero();
    anim.SetTrigger("Stop");
    HandOverToConnectionOverlay();
}

bool Loading::isHideScheduled() const {
    return engine::IsInvoking(*this, kHideCall);
}

void Loading::HandOverToConnectionOverlay() {
    // Calling an empty std::function throws std::bad_function_call, so all three hooks are tested
    // before the first one is used.
    if (!connection.isSocketConnected || !connection.hasConnectionOverlay ||
        !connection.showConnectionOverlay)
        return;
    if (connection.isSocketConnected() || !connection.hasConnectionOverlay()) return;
    if (!GS::Inst || GS::Inst->gameMode != GameMode::Online) return;
    std::string scene = GS::Inst->GetCurrentScene();
    if (scene == scene::Menu || scene == scene::TableTennis)
        SessionConstants::Reconnect = true;
    else
        connection.showConnectionOverlay();
}

float Loading::TimeOutSeconds() const {
    float seconds = GS::Inst ? GS::Inst->UIClickThresholdTime : kDefaultTimeOut;
    // NaN and infinity fail isfinite and give 20 s, as does a negative value. Zero passes and is
    // used as the delay.
    if (!std::isfinite(seconds) || seconds < 0) {
        engine::log::Warning("Loading: time-out " + std::to_string(seconds) +
                             " s is not usable; 20 s used");
        return kDefaultTimeOut;
    }
    return seconds;
}
