#include "lifecycle/FullMatchScene.h"

FullMatchScene::FullMatchScene(const MatchSettings& settings) : TableTennisScene(settings) {}

// The screens go before the match objects they point at.
FullMatchScene::~FullMatchScene() {
    screens_.reset();
}

void FullMatchScene::Build() {
    screens_ = std::make_unique<MatchScreens>();
    TableTennisScene::Build();
    screens_->Start();
}
