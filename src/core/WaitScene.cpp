/*
 * Bounces a ball while a short real-time delay runs, then hands over to the scene named in the
 * game state. Start sets off both; LoadNext makes the decision and can also be called without an
 * instance, because it reads only the global game state and scene manager.
 */
#include "core/WaitScene.h"

#include "core/GS.h"
#include "core/SceneNames.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

namespace {
constexpr const char* kLoadCall = "LoadNextScene";
}

WaitScene::WaitScene(engine::ui::Node& root)
    : WaitBall(root.Require("WaitBall")), restPosition_(WaitBall.anchoredPosition) {
    anim.AddState("Play", [this] {
        bounce_.Cancel();
        // A restart in mid-bounce puts the ball back at rest before the new tween begins.
        WaitBall.anchoredPosition = restPosition_;
        engine::Vec3 top = restPosition_;
        top.y += kBounceHeight;
        engine::ui::Node* ball = &WaitBall;
        bounce_ = engine::Tween::Vector(*this, ball, restPosition_, top, kBounceSeconds,
                                        [ball](engine::Vec3 p) { ball->anchoredPosition = p; })
                      .setEase(engine::Ease::OutQuad)
                      .setLoopPingPong(-1)
                      .setIgnoreTimeScale(true);
    });
}

WaitScene::~WaitScene() {
    bounce_.Cancel();
}

void WaitScene::Start() {
    anim.SetTrigger("Play");
    // A second Start replaces the pending load and begins the delay again, so two loads are not
    // queued.
    engine::CancelInvoke(*this, kLoadCall);
    engine::Invoke(
        *this, kLoadCall, kLoadDelay, [this] { LoadNext(); }, engine::TimeKind::Real);
}

bool WaitScene::isLoadScheduled() const {
    return engine::IsInvoking(*this, kLoadCall);
}

void WaitScene::LoadNext() {
    if (!GS::Inst) {
        engine::log::Error("WaitScene: no game state, staying in \"Wait\"");
        return;
    }
    std::string next = GS::Inst->NextScene;
    if (next == scene::Wait) {
        engine::log::Info("WaitScene: waiting for the server to choose the next scene");
        return;
    }
    engine::SceneManager* scenes = engine::SceneManager::Inst;
    if (!scenes) {
        engine::log::Error("WaitScene: no scene manager, staying in \"Wait\"");
        return;
    }
    if (!scenes->IsRegistered(next)) {
        engine::log::Error("WaitScene: \"" + next + "\" is not a scene; the lobby opens instead");
        next = std::string(scene::Menu);
        // Written back so that the game state names the scene that is really opened.
        GS::Inst->NextScene = next;
    }
    scenes->LoadScene(next);
}
