#pragma once
// The toss screen's 3D coin (Coin3D): a thin gold cylinder with a head face
// and a tail face in the lobby's 3D view, hidden at scale 0. Its animator
// takes the triggers "Head" and "Tails": the coin jumps, spins about its
// horizontal axis for kFlipSeconds and lands showing that face to the camera.
//
// Nodes: "Coin3D" under the given parent, with "HeadFace" and "TailFace".

#include <string>

#include "core/TriggerAnimator.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine::graph {
class Node;
}

class TossCoin : public engine::Object {
  public:
    static constexpr float kFlipSeconds = 2.5f;
    static constexpr int kTurns = 6;  // whole turns before landing
    static constexpr float kScaleSeconds = 0.5f;
    // The lobby's camera (made by the lobby scene), which the coin is placed
    // for: it flies in the gap between the versus label and the screen's
    // title, clear of both at rest and at the top of its jump.
    static constexpr engine::Vec3 kCameraPosition{0, 0.6f, -8};
    static constexpr float kCameraFieldOfView = 40;  // vertical, degrees
    static constexpr engine::Vec3 kRest{0, 1.75f, 0};
    static constexpr float kRadius = 0.4f;
    static constexpr float kThickness = 0.06f;
    static constexpr float kJumpHeight = 0.35f;  // world units

    explicit TossCoin(engine::graph::Node& parent);
    ~TossCoin() override;

    engine::graph::Node& node;
    TriggerAnimator anim{"Coin3D"};

    void Show();      // at once
    void Hide();      // at once
    void ScaleOut();  // to nothing in kScaleSeconds
    bool shown() const;
    // The face turned to the camera once the flip is over: "Head" or "Tails".
    const std::string& face() const { return face_; }
    bool flipping() const { return flip_.running(); }

  private:
    void Flip(const std::string& face);

    engine::Tween flip_;
    engine::Tween scale_;
    std::string face_ = "Head";
    engine::Vec3 rest_;
};
