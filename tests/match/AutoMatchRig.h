#pragma once
// A whole headless match on the manual clock with the local side played by
// the built-in player through the touch handler: the match rig's scene, a
// SwipeDetection on its touch surface and an AutoPlayer putting a finger on
// it. Every frame begins the input snapshot first, as the front end does.

#include <functional>
#include <memory>

#include "engine/Input.h"
#include "match/AutoPlayer.h"
#include "match/SwipeDetection.h"
#include "match_rig.h"

namespace auto_test {

class AutoMatchRig {
  public:
    explicit AutoMatchRig(match_test::RigOptions options = {},
                          AutoPlayer::Options play = AutoPlayer::Options{})
        : rig_(options) {
        swipe_ = std::make_unique<SwipeDetection>(rig_.objects());
        player_ = std::make_unique<AutoPlayer>(rig_.objects(), play);
    }
    ~AutoMatchRig() {
        player_.reset();
        swipe_.reset();
    }

    void Frame(float seconds) {
        engine::Input::BeginFrame();
        rig_.clock().Frame(seconds);
    }
    // Frames until the condition holds (checked after every frame); false on
    // giving up after `seconds` of real time.
    bool RunUntil(const std::function<bool()>& done, float seconds, float frame) {
        for (float t = 0; t < seconds; t += frame) {
            Frame(frame);
            if (done()) return true;
        }
        return false;
    }

    match_test::MatchRig& rig() { return rig_; }
    SwipeDetection& swipe() { return *swipe_; }
    AutoPlayer& player() { return *player_; }

  private:
    match_test::MatchRig rig_;
    std::unique_ptr<SwipeDetection> swipe_;
    std::unique_ptr<AutoPlayer> player_;
};

}  // namespace auto_test
