#pragma once
// The notice that a challenged friend is busy, shown over the match: a copy
// of the confirmation box template "BusyFrndAlert" with its own texts. It
// opens on the frame after it is made (0.5 s to half size, the size boxes
// have outside the lobby), closes itself 3 s later when its "OkBtn" is
// hidden, and otherwise closes on "OK" (click sound, back to 0, gone 1 s
// later).
//
// Template nodes: "transBox" (the box), "Title", "Msg", "OkBtn".

#include <string>

#include "match/HUDAlert.h"

class BusyFriendAlert : public HUDAlert {
  public:
    static constexpr const char* kTemplate = "BusyFrndAlert";
    static constexpr float kOpenSeconds = 0.5f;
    static constexpr float kMatchSize = 0.5f;
    static constexpr float kSelfCloseSeconds = 3.f;
    static constexpr float kGoneAfterOk = 1.f;

    BusyFriendAlert(const engine::ui::Layout& layout, engine::ui::Node& parent,
                    std::string senderName);

    std::string senderName;
    engine::ui::Node& transBox;
    void OnButtonClick(const std::string& arg);

  private:
    void Open();
    bool closing_ = false;
};
