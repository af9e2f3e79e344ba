#pragma once
// The match scene "TableTennis" as the game opens it: the match itself
// (TableTennisScene: court, controller, ball, camera) with its screens drawn
// over it (MatchScreens) and the in-match messages of an online match
// (SocketSenderReceiver, the match's reporter and the receiver of the
// server's in-match pushes). The screens are made first, so that the
// controller's first calls reach the score board, and started last.

#include <memory>

#include "lifecycle/MatchScreens.h"
#include "match/SocketSenderReceiver.h"
#include "match/TableTennisScene.h"

class FullMatchScene : public TableTennisScene {
  public:
    explicit FullMatchScene(const MatchSettings& settings = MatchSettings::Default());
    ~FullMatchScene() override;

    void Build() override;

    MatchScreens* screens() { return screens_.get(); }

  private:
    std::unique_ptr<MatchScreens> screens_;
    std::unique_ptr<SocketSenderReceiver> messages_;
};
