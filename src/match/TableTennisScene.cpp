#include "match/TableTennisScene.h"

#include "core/GS.h"
#include "engine/Runtime.h"
#include "engine/ui/Canvas.h"
#include "match/Ball.h"
#include "match/ServeHint.h"

TableTennisScene::TableTennisScene(const MatchSettings& settings, bool withPlayerSide)
    : settings_(settings), withPlayerSide_(withPlayerSide) {}

TableTennisScene::~TableTennisScene() {
    attached_.clear();
    swipe_.reset();
    hintCanvas_.reset();
    controller_.reset();
    camera_.reset();
    objects_.reset();
}

void TableTennisScene::Build() {
    objects_ = std::make_unique<MatchScene>(settings_);
    controller_ = std::make_unique<PlayingScript>(*objects_);
    camera_ = std::make_unique<CameraMovement>(objects_->camera());
    // The player's finger on the court; its serve hint draws over the court
    // and under the match's screens.
    if (withPlayerSide_) {
        hintCanvas_ = std::make_unique<engine::ui::Canvas>(engine::ui::Layout(), kHintSortOrder);
        ServeHint::Pictures hint = ServeHint::MakeOverlay(hintCanvas_->root());
        hint.canvas = hintCanvas_.get();
        swipe_ = std::make_unique<SwipeDetection>(*objects_, hint);
    }
    engine::OnPhysicsStep(*this, [this](float dt) { PhysicsStep(dt); });
    controller_->Start();
    // Nothing else starts the practice match: the scene does, and it then
    // plays like an offline match against the robot.
    if (GS::Inst && GS::Inst->gameMode == GameMode::Help) controller_->PlayingStart();
}

engine::Object& TableTennisScene::Attach(std::unique_ptr<engine::Object> object) {
    attached_.push_back(std::move(object));
    return *attached_.back();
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
