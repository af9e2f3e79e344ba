#pragma once
// The logo animation of the "Splash" scene, the first thing the player sees.
// Start() runs it on real time (the time scale does not matter here):
//   LogoIcon scales to 1 over 1 s (ease-out-exponential); after 2 s
//   ImgLogoIcon fades out over 0.3 s, Logo scales to 3 over 1 s
//   (ease-out-exponential), ImgLogo fades out over 0.4 s and div is switched
//   off; 0.3 s later the "Loading" scene is loaded.
// The animations are not awaited: the scene changes 2.3 s after Start, while
// the logo is still growing and fading.
//
// Created by the "Splash" scene over its UI tree; lives as long as the scene.

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Node.h"

class Splash : public engine::Object {
  public:
    static constexpr float kIconSeconds = 1.0f;
    static constexpr float kHoldSeconds = 2.0f;
    static constexpr float kIconFadeSeconds = 0.3f;
    static constexpr float kLogoGrowSeconds = 1.0f;
    static constexpr float kLogoGrowScale = 3.0f;
    static constexpr float kLogoFadeSeconds = 0.4f;
    static constexpr float kLastSeconds = 0.3f;

    // Finds its nodes below `root`; a missing one is a LayoutError.
    explicit Splash(engine::ui::Node& root);

    engine::ui::Node& Logo;
    engine::ui::Node& LogoIcon;
    engine::ui::Node& ImgLogo;
    engine::ui::Node& ImgLogoIcon;
    engine::ui::Node& div;

    // Starts the animation; a second call while it runs is ignored.
    void Start();
    bool running() const { return routine_.running(); }

  private:
    engine::Routine Play();

    engine::RoutineHandle routine_;
};
