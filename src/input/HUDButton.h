#pragma once
// The match's in-scene button: a button of the 3D kit with nothing added.

#include "input/_Button.h"

class HUDButton : public Trelvo::Gaming::Engine::_Button {
  public:
    using _Button::_Button;
};
