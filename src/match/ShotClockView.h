#pragma once
// Shows the match controller's state on the overlay every frame: the shot
// clock (PlayingScript::clock: shown or not, the two rings, the seconds or
// the waiting text, the colour of the second ring), the number of games
// ("Set:-3") and the shot labels (their scales, by shot class).
//
// Nodes below the root given to the constructor: "TimerObj" with
// "Filledimg1", "Filledimg2", "time_txt", "wait_txt"; "settext"; "shottype"
// with "EARLY", "GOOD", "GREAT", "LATE", "MISS".

#include <array>

#include "engine/Object.h"
#include "engine/ui/Node.h"

class ShotClockView : public engine::Object {
  public:
    explicit ShotClockView(engine::ui::Node& root);

    // Copies the controller's state (nothing while there is no controller).
    void Refresh();

    engine::ui::Node &TimerObj, &Filledimg1, &Filledimg2, &time_txt, &wait_txt, &settext;
    std::array<engine::ui::Node*, 5> shottype{};
};
