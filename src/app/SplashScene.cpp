/*
 * Starts the logo animation on the scene's canvas, or loads the next scene directly when the
 * screens are missing.
 */
#include "app/SplashScene.h"

#include "core/SceneNames.h"
#include "engine/SceneManager.h"

namespace app {

void SplashScene::CreateScreens() {
    splash_ = std::make_unique<Splash>(canvas().root());
    splash_->Start();
}

void SplashScene::ScreensMissing() {
    if (engine::SceneManager::Inst) engine::SceneManager::Inst->LoadScene(scene::Loading);
}

}  // namespace app
