#pragma once
// The match scene "TableTennis": its objects (MatchScene), the controller
// (PlayingScript) and the camera mover, and the one physics step that runs
// them in order: the ball's rules, the world's step with the collision
// callbacks, the ball's node, the camera. Routines waiting for the fixed step
// (the racket movers) follow.

#include <memory>
#include <vector>

#include "engine/Scene.h"
#include "match/CameraMovement.h"
#include "match/MatchScene.h"
#include "match/MatchSettings.h"
#include "match/PlayingScript.h"
#include "match/SwipeDetection.h"

namespace engine::ui {
class Canvas;
}

class TableTennisScene : public engine::Scene, public engine::Singleton<TableTennisScene> {
  public:
    static constexpr const char* kName = "TableTennis";
    static constexpr int kHintSortOrder = -50;

    // `withPlayerSide`: the local player's finger on the court (SwipeDetection
    // and its serve hint); tests that drive the player side themselves leave it out.
    explicit TableTennisScene(const MatchSettings& settings = MatchSettings::Default(),
                              bool withPlayerSide = true);
    ~TableTennisScene() override;

    // Builds the objects and starts the controller (an offline or practice
    // match begins; an online one waits for its overview).
    void Build() override;
    void OnDestroy() override;

    MatchScene& objects() { return *objects_; }
    PlayingScript& controller() { return *controller_; }
    CameraMovement& cameraMovement() { return *camera_; }
    SwipeDetection* swipe() { return swipe_.get(); }

    // Keeps `object` for the life of the match and destroys it before the
    // match's own objects (the app attaches the built-in player this way).
    engine::Object& Attach(std::unique_ptr<engine::Object> object);
    void DetachAll() { attached_.clear(); }

    engine::graph::Scene* view() override { return objects_ ? &objects_->graph() : nullptr; }

    // One physics step of the match (registered with the runtime by Build).
    void PhysicsStep(float dt);

  private:
    MatchSettings settings_;
    bool withPlayerSide_ = true;
    std::unique_ptr<MatchScene> objects_;
    std::unique_ptr<PlayingScript> controller_;
    std::unique_ptr<CameraMovement> camera_;
    std::unique_ptr<engine::ui::Canvas> hintCanvas_;  // the serve hint over the court
    std::unique_ptr<SwipeDetection> swipe_;
    std::vector<std::unique_ptr<engine::Object>> attached_;
};
