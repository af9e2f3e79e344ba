/*
 * Starts the asset loader over the canvas or, when its display cannot be built, a timer that opens
 * the wait scene after the loader's own delay.
 */
#include "app/LoadingScene.h"

#include "core/SceneNames.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

namespace app {

LoadingScene::~LoadingScene() = default;

void LoadingScene::CreateScreens() {
    loader_ = std::make_unique<AssetLoader>(canvas().root());
    loader_->Start();
}

void LoadingScene::ScreensMissing() {
    engine::Invoke(*this, "LoadWaitScene", AssetLoader::kWaitSceneSeconds, [] {
        if (engine::SceneManager::Inst) engine::SceneManager::Inst->LoadScene(scene::Wait);
    });
}

}  // namespace app
