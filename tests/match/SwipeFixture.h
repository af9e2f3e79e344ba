#pragma once
// A match scene with its touch handler on the manual clock, and a finger that
// presses, drags and releases at points of the touch surface through the
// input snapshot, the way the front end does.

#include <gtest/gtest.h>

#include <memory>

#include "engine/Input.h"
#include "engine/ManualClock.h"
#include "match/Ball.h"
#include "match/Constant.h"
#include "match/MatchHooks.h"
#include "match/MatchScene.h"
#include "match/SwipeDetection.h"

namespace swipe_test {

using engine::Vec2;
using engine::Vec3;

class SwipeFixture : public ::testing::Test {
  protected:
    SwipeFixture() {
        Constant::RestoreInitialValues();
        MatchHooks::Clear();
        engine::Input::Reset();
        scene = std::make_unique<MatchScene>();
        swipe = std::make_unique<SwipeDetection>(*scene);
    }
    ~SwipeFixture() override {
        ball.reset();
        swipe.reset();
        scene.reset();
        clock.Shutdown();
        Constant::RestoreInitialValues();
        MatchHooks::Clear();
        engine::Input::Reset();
    }

    // Height of the touch surface's top, where touch rays land.
    float SurfaceTop() const {
        const MatchSettings& s = scene->settings();
        return s.touchCentre.y + s.touchHalfExtents.y;
    }
    Vec3 OnSurface(float x, float z) const { return {x, SurfaceTop(), z}; }
    Vec2 ScreenOf(Vec3 world) const {
        Vec3 s = scene->camera().WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    engine::graph::Node& racket() { return scene->localRacket(); }

    // One frame with the given pointer events.
    void Press(float x, float z) { PressAt(ScreenOf(OnSurface(x, z))); }
    void PressAt(Vec2 screen) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerDown(screen);
        clock.Frame();
    }
    void DragTo(float x, float z) { DragToScreen(ScreenOf(OnSurface(x, z))); }
    void DragToScreen(Vec2 screen) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerMove(screen);
        clock.Frame();
    }
    void Release(float x, float z) { ReleaseAt(ScreenOf(OnSurface(x, z))); }
    void ReleaseAt(Vec2 screen) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerUp(screen);
        clock.Frame();
    }
    void Idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine::Input::BeginFrame();
            clock.Frame();
        }
    }

    // A frozen ball, as the controller makes one for a rally.
    Ball& MakeBall(Vec3 at) {
        ball = std::make_unique<Ball>(*scene, at);
        return *ball;
    }

    // The local serve is being prepared: the rally runs, the serve is pending.
    void PrepareLocalServe() {
        Constant::Game_start = true;
        Constant::First_Hit = true;
        Constant::turn = Turn::Player_turn;
        Constant::service_turn = Turn::Player_turn;
        Constant::able_to_service = false;
    }

    engine::testing::ManualClock clock;
    std::unique_ptr<MatchScene> scene;
    std::unique_ptr<SwipeDetection> swipe;
    std::unique_ptr<Ball> ball;
};

}  // namespace swipe_test
