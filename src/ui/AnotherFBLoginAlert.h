#pragma once
// The lobby's notice that the account was signed in on another device
// (AnotherFBLoginAlert::Inst while the lobby is open). The dashboard shows it
// (OnShow) when it finds GS.isAnotherFBLogin set. Its reconnect button
// ("AnotherFBLoginAlert.ClickReConnect" in the layout) hides it and runs
// `reconnect`, which the lobby points at the socket session's social
// reconnection: the socket closes and the next "open" signs in with "FRLR".
//
// Nodes: the notice's rectangle (given to the constructor; scale 1 shown, 0 hidden).

#include <functional>

#include "engine/Object.h"
#include "engine/ui/Node.h"

class AnotherFBLoginAlert : public engine::Object, public engine::Singleton<AnotherFBLoginAlert> {
  public:
    AnotherFBLoginAlert(engine::ui::Node& notice, std::function<void()> reconnect);
    ~AnotherFBLoginAlert() override;

    engine::ui::Node& trans;

    void OnShow();
    void ClickReConnect();
    bool isShown() const { return !engine::ui::IsZeroScale(trans.localScale); }

  private:
    std::function<void()> reconnect_;
};
