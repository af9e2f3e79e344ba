#pragma once
// The objects of the match scene "TableTennis": the physics world with the
// table top "Plane", the "net", the floor "TennisCourt" and the touch surface
// (tag "RayCourt"), and the 3D scene with the table models, the arenas, both
// rackets, the match camera and the centre text. The ball of each rally is
// made here from the ball template and removed here.
//
// Built once per match scene from a MatchSettings record; reached as
// MatchScene::Inst while it exists. It only holds objects: the rules and the
// movers live in PlayingScript, Ball and CameraMovement.

#include <array>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/graph/Camera.h"
#include "engine/graph/Scene.h"
#include "engine/physics/World.h"
#include "match/MatchSettings.h"

class MatchScene : public engine::Object, public engine::Singleton<MatchScene> {
  public:
    static constexpr const char* kTouchTag = "RayCourt";
    static constexpr const char* kTouchSurfaceName = "SwipeSurface";
    static constexpr const char* kBallName = "Ball";
    static constexpr int kTableModels = 4;  // GS::kTableChoices
    static constexpr int kTouchLayer = 1;   // ray casts of the touch surface only

    explicit MatchScene(const MatchSettings& settings = MatchSettings::Default());
    ~MatchScene() override;

    const MatchSettings& settings() const { return settings_; }
    engine::physics::World& world() { return world_; }
    engine::graph::Scene& graph() { return graph_; }

    engine::physics::ColliderId table() const { return table_; }
    engine::physics::ColliderId net() const { return net_; }
    engine::physics::ColliderId floor() const { return floor_; }
    engine::physics::ColliderId touchSurface() const { return touch_; }

    // The local player's racket (PlayingScript::Current_user) and the opponent's.
    engine::graph::Node& localRacket() { return *localRacket_; }
    engine::graph::Node& oppRacket() { return *oppRacket_; }
    engine::graph::Camera& camera() { return *camera_; }
    engine::graph::Node& gameText() { return *gameText_; }
    // Table models, 1-based choice - 1; arenas: 0 offline, 1 online.
    std::array<engine::graph::Node*, kTableModels>& TABLE() { return tables_; }
    std::array<engine::graph::Node*, 2>& stadium() { return stadium_; }

    // ---- the ball template ----------------------------------------------------
    struct BallObjects {
        engine::physics::BodyId body = engine::physics::BodyId::None;
        engine::graph::Node* node = nullptr;
    };
    // A frozen ball at `position` that flies through the touch surface (a
    // non-finite position is refused with a
    // log line and the ball is made at the local serve position instead).
    BallObjects InstantiateBall(engine::Vec3 position);
    void DestroyBall(BallObjects& ball);

  private:
    void BuildWorld();
    void BuildGraph();

    MatchSettings settings_;
    engine::physics::World world_;
    engine::graph::Scene graph_;

    engine::physics::ColliderId table_{}, net_{}, floor_{}, touch_{};
    engine::graph::Node* localRacket_ = nullptr;
    engine::graph::Node* oppRacket_ = nullptr;
    engine::graph::Camera* camera_ = nullptr;
    engine::graph::Node* gameText_ = nullptr;
    engine::graph::Node* balls_ = nullptr;  // parent of the rally's ball
    std::array<engine::graph::Node*, kTableModels> tables_{};
    std::array<engine::graph::Node*, 2> stadium_{};
};
