#pragma once
// The UI of the match scene "TableTennis": the canvas from the layout file
// and the screens drawn over the match (the overlay, the score board, the
// controller's clock and labels, the result, the rematch, the pause screen,
// the head-to-head overview and the sound sprites), each reached through its Inst while it lives.
//
// Lifetime: made by the match scene before its controller starts (the
// controller's first calls already reach the score board); Start() once the
// scene's objects exist; destroyed with the scene, screens first, then the
// canvas. A layout that lacks a node the screens need is logged and leaves
// the scene without screens (the match itself still plays).
//
// Sound reaches the game's SoundManager unless the application linked the
// overlay to something else (HUDLinks); the match's own effects (hits and
// bounces) reach it through MatchHooks for as long as the screens live.

#include <memory>

#include "engine/Object.h"
#include "engine/ui/Canvas.h"

class HUDAssets;
class HUDManager;
class ScoreDetail;
class ShotClockView;
class GameResult;
class ReMatch;
class PauseScreen;
class OverView;
class IMatchSound;

class MatchScreens : public engine::Object {
  public:
    static constexpr const char* kLayout = "TableTennis";

    MatchScreens();
    // With a layout already read (tests).
    explicit MatchScreens(engine::ui::Layout layout);
    ~MatchScreens() override;

    void Start();

    bool built() const { return hud_ != nullptr; }
    engine::ui::Canvas& canvas() { return *canvas_; }
    engine::ui::Node& root() { return canvas_->root(); }

    // Points the sound links at the game's SoundManager when they are unset.
    static void LinkSound();

  private:
    void Build();

    std::unique_ptr<engine::ui::Canvas> canvas_;
    std::unique_ptr<HUDAssets> assets_;
    std::unique_ptr<ScoreDetail> score_;
    std::unique_ptr<HUDManager> hud_;
    std::unique_ptr<ShotClockView> clock_;
    std::unique_ptr<GameResult> result_;
    std::unique_ptr<ReMatch> rematch_;
    std::unique_ptr<PauseScreen> pause_;
    std::unique_ptr<OverView> overview_;
    std::unique_ptr<IMatchSound> sound_;
};
