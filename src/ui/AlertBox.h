#pragma once
// The challenge alert of the match scene, made per "FPRR" that arrives
// outside the lobby from a template copy placed under the match HUD. The
// challenger is kept in GS HthChallangePlaying. The alert destroys itself 10 s
// (real time) after it starts. Answers (after the click):
//   "Accept": the music stops. With at least the stake in coins: the lobby is
//             to accept on arrival (GS isAcceptReqFromPlaying), no tournament,
//             the alert goes and the lobby loads. Otherwise the not-enough
//             panel pops in (0.4 s), stays 2.2 s, shrinks (0.4 s) and the alert
//             goes; both on real time, each with an easing drawn among the
//             first 23 curves. Nothing is sent.
//   anything else: in an online match "CFPR" with the challenger only; the
//             alert goes.
//
// Nodes below the copy: "Picture" (with an optional "Preloader"),
// "SenderName", "AlertDetail", "Coinvalue", "not_Enough", and the buttons
// "Accept" and "Reject".

#include <memory>
#include <string>

#include "engine/Json.h"
#include "engine/Tween.h"
#include "services/IMGLoader.h"
#include "ui/PopupList.h"

namespace engine::ui {
class Node;
}

class AlertBox : public Popup {
  public:
    static constexpr float kLifeSeconds = 10;
    static constexpr float kPanelSeconds = 0.4f;
    static constexpr float kPanelStays = 2.2f;
    static constexpr int kEasingChoices = 23;

    // `data` is the "data" object of "FPRR". A message that lacks a field is
    // logged and the alert closes at once, without a message to the server.
    AlertBox(PopupList& list, engine::ui::Node& alert, const engine::Json& data);
    ~AlertBox() override;

    engine::ui::Node& root;
    engine::ui::Node& SenderName;
    engine::ui::Node& AlertDetail;
    engine::ui::Node& Coinvalue;
    engine::ui::Node& not_Enough;
    std::unique_ptr<IMGLoader> loader;

    void OnAlertBtnClick(const std::string& arg);
    bool answered() const { return answered_; }

  private:
    void Close(float afterSeconds);

    engine::Life rootLife_;
    engine::Tween panel_;
    bool answered_ = false;
};
