/*
 * Shows the wait screen and limits how long the scene may wait for an answer. Build sets a
 * real-time timer for GiveUpWaiting, which shares GS::NextScene with whatever chooses the next
 * scene.
 */
#include "app/WaitingScene.h"

#include "core/GS.h"
#include "core/SceneNames.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

namespace app {

WaitingScene::~WaitingScene() = default;

void WaitingScene::Build() {
    LayoutScene::Build();
    // Leaving the scene cancels it: only a wait that never ended gives up.
    engine::Invoke(
        *this, "GiveUpWaiting", kServerAnswerSeconds, [] { GiveUpWaiting(); },
        engine::TimeKind::Real);
}

void WaitingScene::CreateScreens() {
    wait_ = std::make_unique<WaitScene>(canvas().root());
    wait_->Start();
}

void WaitingScene::ScreensMissing() {
    engine::Invoke(
        *this, "LoadNextScene", WaitScene::kLoadDelay, [] { WaitScene::LoadNext(); },
        engine::TimeKind::Real);
}

void WaitingScene::GiveUpWaiting() {
    GS* gs = GS::Inst;
    engine::SceneManager* scenes = engine::SceneManager::Inst;
    // A NextScene other than Wait means the choice has been made, and loading the lobby would
    // override it.
    if (!gs || !scenes || gs->NextScene != scene::Wait) return;
    engine::log::Info("WaitScene: no answer from the server; the lobby opens");
    gs->isCanRejoin = false;
    gs->NextScene = std::string(scene::Menu);
    scenes->LoadScene(gs->NextScene);
}

}  // namespace app
