#include "lifecycle/FullMatchScene.h"

FullMatchScene::FullMatchScene(const MatchSettings& settings) : TableTennisScene(settings) {}

// The screens go before the match objects they point at.
FullMatchScene::~FullMatchScene() {
    messages_.reset();
    screens_.reset();
}

void FullMatchScene::Build() {
    messages_ = std::make_unique<SocketSenderReceiver>();
    screens_ = std::make_unique<MatchScreens>();
    TableTennisScene::Build();
    screens_->Start();
}
