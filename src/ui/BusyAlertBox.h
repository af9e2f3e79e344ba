#pragma once
// The confirmation box: a short message with a title, made from a template
// copy that the caller has placed under a canvas (the dashboard's pop-up
// canvas, the match HUD) and filled. It starts at scale 0; on the next frame,
// after the caller's settings, it scales in over 0.5 s (ease out-expo) to full
// size: 1 in the lobby scene "Menu", 0.5 elsewhere. With its OK button hidden
// at that moment it destroys itself 3 s later; otherwise it waits for "OK",
// which plays the click, scales it back to 0 and destroys it 1 s later.
//
// Nodes below the copy: "Title", "Msg" (texts), "OkBtn" (a button). The box
// owns its copy: destroying the box destroys the copy.

#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "ui/PopupList.h"

namespace engine::ui {
class Node;
}

class BusyAlertBox : public Popup {
  public:
    static constexpr float kOpenSeconds = 0.5f;
    static constexpr float kSelfCloseSeconds = 3;
    static constexpr float kDestroyAfterOk = 1;

    BusyAlertBox(PopupList& list, engine::ui::Node& box);
    ~BusyAlertBox() override;

    engine::ui::Node& transBox;
    engine::ui::Node& Title;
    engine::ui::Node& Msg;
    engine::ui::Node& OkBtn;
    std::string senderName;  // the busy friend of the match HUD's notice; not shown

    // Title and message (shown as given: escape outside text first), and
    // whether the OK button shows.
    void SetTexts(std::string_view title, std::string_view message, bool okShown);
    void OnButtonClick(const std::string& arg);

    std::string title() const;
    std::string message() const;
    bool okShown() const;
    // The scale the box opens to in the current scene.
    static float FullSize();

  private:
    void Start();
    void ScaleTo(float size);

    engine::Life boxLife_;
    engine::Tween scaling_;
    bool closing_ = false;
};
