#pragma once
// The screen of the "Wait" scene, which every scene change after start-up
// passes through (GS::LoadNextScene). When it starts, its animation gets
// "Play"; half a second of real time later it loads GS::NextScene, unless
// that is "Wait" itself: then the client stays here until a server message
// asks for another scene.
//
// A next scene that is not a scene of the game (empty, misspelt) would leave
// the player here for good: it is logged and the lobby opens instead.
//
// Nodes: "WaitBall", the ball that bounces while the player waits.

#include "core/TriggerAnimator.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class WaitScene : public engine::Object {
  public:
    static constexpr float kLoadDelay = 0.5f;   // real seconds before the next scene
    static constexpr float kBounceHeight = 60;  // reference units
    static constexpr float kBounceSeconds = 0.4f;

    // Finds its nodes below `root`; a missing one is a LayoutError.
    explicit WaitScene(engine::ui::Node& root);
    ~WaitScene();

    engine::ui::Node& WaitBall;
    TriggerAnimator anim{"WaitScene"};

    void Start();
    bool isLoadScheduled() const;

    // What the waiting scene does once its delay is over: loads GS::NextScene,
    // or stays when that is "Wait" (also used by a waiting scene whose layout
    // is broken, so the game still moves on).
    static void LoadNext();

  private:
    engine::Tween bounce_;
    engine::Vec3 restPosition_;
};
