#pragma once
// The loading indicator (Loading::Inst): shown by a screen that has sent a
// request, hidden by the answer, and hiding itself after
// GS::UIClickThresholdTime seconds (20) of game time if no answer comes. It
// lives on the persistent overlay, so every scene has it and a request sent
// just before a scene change keeps its indicator and its time-out.
//
// The rectangle `trans` is shown at scale 1 and hidden at scale 0. The
// animator's states: "Play" (the spinner turns), "PlayHD" (the lobby's larger
// spinner), "Stop" (it stands still).
//
// When it hides while the game is online and the socket is down, it hands
// over to the connection overlay: in the lobby and the match it sets
// SessionConstants::Reconnect, so the next report of the missing connection opens
// the overlay; in the other scenes it opens the overlay at once.
//
// Nodes: `trans` (given to the constructor) with "LoadingSpinner" below it.

#include <functional>

#include "core/TriggerAnimator.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class Loading : public engine::Object, public engine::Singleton<Loading> {
  public:
    static constexpr float kTurnSeconds = 1.0f;  // one turn of the spinner, real time
    static constexpr float kLobbySpinnerScale = 1.5f;

    // Finds "LoadingSpinner" below `trans` (a missing node is a LayoutError)
    // and starts hidden.
    explicit Loading(engine::ui::Node& trans);
    ~Loading();

    engine::ui::Node& trans;
    TriggerAnimator anim{"Loading"};

    // Only when hidden (scale x below 1): scale 1, "PlayHD" in the lobby and
    // "Play" elsewhere, and the time-out, unless a rejoined match is moving
    // the bats (SessionConstants::reJoinBatMove), where it stays until hidden.
    void ShowLodingIndicator();
    // Cancels the time-out, scale 0, "Stop", then the hand-over to the
    // connection overlay described above.
    void HideLodingIndicator();

    bool isShown() const { return trans.localScale.x >= 1; }
    bool isHideScheduled() const;

    // How the indicator reaches the socket session and the connection overlay
    // (they live above this layer). The app points these at them; while any
    // is unset there is no session to hand over to and hiding only hides.
    struct ConnectionHooks {
        std::function<bool()> isSocketConnected;
        std::function<bool()> hasConnectionOverlay;
        std::function<void()> showConnectionOverlay;
    };
    static inline ConnectionHooks connection;

  private:
    void HandOverToConnectionOverlay();
    float TimeOutSeconds() const;

    engine::ui::Node& spinner_;
    engine::Tween turning_;
};
