#pragma once
// The toss screen's 3D coin (Coin3D): a thin gold cylinder with a head face
// and a tail face in the lobby's 3D view, hidden at scale 0. Its animator
// takes the triggers "Head" and "Tails": the coin jumps, spins about its
// horizontal axis for kFlipSeconds and lands showing that face to the camera.
//
// Nodes: "Coin3D" under the given parent, with "HeadFace" and "TailFace".

#include <string>

#include "core/TriggerAnimator.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine::graph {
class Node;
}

class TossCoin : public engine::Object {
  public:
    static constexpr float kFlipSeconds = 2.5f;
    static constexpr int kTurns = 6;            // whole turns before landing
    static constexpr float kJumpHeight = 0.7f;  // world units
    static constexpr float kScaleSeconds = 0.5f;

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
