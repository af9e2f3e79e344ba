#pragma once
// The missing-permission dialog, made by the dashboard under its pop-up
// canvas when the social network's friends permission is missing. When it
// starts, its pop-up scales in (0.5 s, ease out-expo) and shows one of its two
// buttons: `Pallow` when SessionConstants::P_Allow is set (the buddies screen asks
// that way), `Allow` otherwise. Any button: lobby taps are allowed again,
// P_Allow is cleared, the pop-up scales out, the loading indicator hides and
// the dialog is destroyed 0.6 s later. No permission is requested.
//
// Nodes below the copy: "popUp" with the buttons "Allow" and "Pallow".

#include <string>

#include "engine/Tween.h"
#include "ui/PopupList.h"

namespace engine::ui {
class Node;
}

class MissingPerAlert : public Popup {
  public:
    static constexpr float kScaleSeconds = 0.5f;
    static constexpr float kDestroyAfter = 0.6f;

    MissingPerAlert(PopupList& list, engine::ui::Node& dialog);
    ~MissingPerAlert() override;

    engine::ui::Node& root;
    engine::ui::Node& popUp;
    engine::ui::Node& Allow;
    engine::ui::Node& Pallow;

    void OnButtonClick(const std::string& arg);

  private:
    void Start();
    void ScalePopUp(float from, float to);

    engine::Life rootLife_;
    engine::Tween scaling_;
    bool closing_ = false;
};
