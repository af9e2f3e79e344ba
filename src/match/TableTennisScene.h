#pragma once
// The match scene "TableTennis": its objects (MatchScene), the controller
// (PlayingScript) and the camera mover, and the one physics step that runs
// them in order: the ball's rules, the world's step with the collision
// callbacks, the ball's node, the camera. Routines waiting for the fixed step
// (the racket movers) follow.

#include <memory>

#include "engine/Scene.h"
#include "match/CameraMovement.h"
#include "match/MatchScene.h"
#include "match/MatchSettings.h"
#include "match/PlayingScript.h"

class TableTennisScene : public engine::Scene, public engine::Singleton<TableTennisScene> {
  public:
    static constexpr const char* kName = "TableTennis";

    explicit TableTennisScene(const MatchSettings& settings = MatchSettings::Default());
    ~TableTennisScene() override;

    // Builds the objects and starts the controller (an offline or practice
    // match begins; an online one waits for its overview).
    void Build() override;
    void OnDestroy() override;

    MatchScene& objects() { return *objects_; }
    PlayingScript& controller() { return *controller_; }
    CameraMovement& cameraMovement() { return *camera_; }

    // One physics step of the match (registered with the runtime by Build).
    void PhysicsStep(float dt);

  private:
    MatchSettings settings_;
    std::unique_ptr<MatchScene> objects_;
    std::unique_ptr<PlayingScript> controller_;
    std::unique_ptr<CameraMovement> camera_;
};
