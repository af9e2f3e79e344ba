#pragma once
// The incoming-challenge banner of the lobby (FrndReqAlertBox::Inst): another
// player challenges this one ("FPRR"). It slides in from the top (anchored y
// 150 -> -100 in 0.3 s, ease out-expo) and takes one answer per showing:
//   "Accept": no tournament; "AFPR" is sent; a new online match is set up with
//             the challenge's set count and stake; the toss screen gets its
//             title ("Play Live Match ONE SET", ...) and opens; the banner
//             slides out; the chat closes;
//   anything else: "CFPR" with the challenger and the set count is sent; the
//             banner stays until something hides it.
// Either way the toss screen's waiting indicator is hidden.
//
// The challenger's name is shown escaped. A message with a missing or
// unreadable field stops at that field (logged) and the banner stays as it was.
//
// Nodes: the banner `_trans` with "Picture" (the challenger's picture, with an
// optional "Preloader"), "Name", "Message", "CoinValue"; its buttons are bound
// to "FrndReqAlertBox.OnButtonCLicke" with "Accept" and "Reject".

#include <functional>
#include <memory>
#include <string>

#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "services/IMGLoader.h"

namespace engine::ui {
class Node;
}

class FrndReqAlertBox : public engine::Object, public engine::Singleton<FrndReqAlertBox> {
  public:
    static constexpr float kInY = -100;
    static constexpr float kOutY = 150;
    static constexpr float kSlideSeconds = 0.3f;

    explicit FrndReqAlertBox(engine::ui::Node& trans);
    ~FrndReqAlertBox() override;

    engine::ui::Node& _trans;
    engine::ui::Node& Name;
    engine::ui::Node& Message;
    engine::ui::Node& CoinValue;
    std::unique_ptr<IMGLoader> loader;
    bool isCanClick = true;

    // `data` is the "data" object of "FPRR".
    void ShowAlert(const engine::Json& data);
    void HideAlert();
    void OnButtonCLicke(const std::string& arg);

    // The banner is in (its anchored y below 0).
    bool isIn() const;

    // What the banner asks of the screens above it (the dashboard sets them).
    struct Hooks {
        std::function<void(const std::string& title)> setMatchTitle;
        std::function<void()> hideTossWaiting;
        std::function<void()> closeChat;
    };
    static inline Hooks hooks;

  private:
    void Slide(float to);

    engine::Tween sliding_;
};
