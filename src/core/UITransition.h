#pragma once
// The two-strip transition (UITransition::Inst), used by the pause screen: a
// blue and a yellow strip slide in from opposite sides and meet in the
// middle (MoveStrips(800, 0)), and slide out again (MoveStrips(0, 800)). It
// lives on the persistent backdrop canvas, drawn over the 3D view and under
// every scene's own UI, so the pause screen's panel sits on the strips.
//
// Nodes (found by name below the root given to the constructor): "BlueStrip"
// and "YellowStrip".

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Node.h"

class UITransition : public engine::Object, public engine::Singleton<UITransition> {
  public:
    static constexpr float kSeconds = 1.0f;

    explicit UITransition(engine::ui::Node& root);
    ~UITransition();

    engine::ui::Node& BlueStrip;
    engine::ui::Node& YellowStrip;

    // Animates a value from `from` to `to` over 1 s (ease-out-exponential, on
    // real time); each step puts BlueStrip's anchored x at -value and
    // YellowStrip's at value, their y unchanged. A new move replaces one still
    // running, so the strips never follow two moves at once. Values that are
    // not finite are refused (logged).
    void MoveStrips(float from, float to);
    void SetStrips(float value);
    bool moving() const { return move_.running(); }

  private:
    engine::Tween move_;
};
