#include "app/WaitingScene.h"

#include "engine/Runtime.h"

namespace app {

WaitingScene::~WaitingScene() = default;

void WaitingScene::CreateScreens() {
    wait_ = std::make_unique<WaitScene>(canvas().root());
    wait_->Start();
}

void WaitingScene::ScreensMissing() {
    engine::Invoke(
        *this, "LoadNextScene", WaitScene::kLoadDelay, [] { WaitScene::LoadNext(); },
        engine::TimeKind::Real);
}

}  // namespace app
