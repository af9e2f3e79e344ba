#include "match/TableTennisScene.h"

#include "core/GS.h"
#include "engine/Runtime.h"
#include "match/Ball.h"

TableTennisScene::TableTennisScene(const MatchSettings& settings) : settings_(settings) {}

TableTennisScene::~TableTennisScene() {
    controller_.reset();
    camera_.reset();
    objects_.reset();
}

void TableTennisScene::Build() {
    objects_ = std::make_unique<MatchScene>(settings_);
    controller_ = std::make_unique<PlayingScript>(*objects_);
    camera_ = std::make_unique<CameraMovement>(objects_->camera());
    engine::OnPhysicsStep(*this, [this](float dt) { PhysicsStep(dt); });
    controller_->Start();
    // Nothing else starts the practice match: the scene does, and it then
    // plays like an offline match against the robot.
    if (GS::Inst && GS::Inst->gameMode == GameMode::Help) controller_->PlayingStart();
}

void TableTennisScene::OnDestroy() {
    engine::RemoveFrameCallbacks(*this);
}

void TableTennisScene::PhysicsStep(float dt) {
    if (!objects_) return;
    if (Ball* ball = Ball::Inst) ball->FixedStep(dt);
    objects_->world().Step(dt);
    Ball* ball = Ball::Inst;
    engine::Vec3 at;
    if (ball) {
        ball->SyncNode();
        at = ball->position();
    }
    if (camera_) camera_->FixedStep(dt, ball ? &at : nullptr);
}
