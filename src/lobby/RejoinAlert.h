#pragma once
// The lobby's rejoin notice (RejoinAlert::Inst, screen name "RejoinAlert",
// lives with the lobby scene) and the rejoin check of the dashboard's
// start-up.
//
// HandleOnCheckRejoin (event CheckForRejoin): a rejoin offered by the last
// sign-in (GS.isCanRejoin) is consumed here, once; with none, the
// unfinished-match marker is cleared, unless a toss is to be resumed
// (GS.isTossSelPending): that match is still being played and leaving it
// must still reach the server.
//
// OnOpenScreen (event OnOpenUIScreen): its own name shows the panel and the
// loading indicator; any other name hides the panel, and the loading
// indicator with it when the panel was showing (an indicator another screen
// asked for stays).
//
// Nodes: the panel "RejoinAlert" (scale 1 shown, 0 hidden).

#include <string>

#include "engine/Object.h"

namespace engine::ui {
class Node;
}

class RejoinAlert : public engine::Object, public engine::Singleton<RejoinAlert> {
  public:
    static constexpr const char* kScreenName = "RejoinAlert";

    explicit RejoinAlert(engine::ui::Node& panel);
    ~RejoinAlert() override;

    engine::ui::Node& panel;

    void HandleOnCheckRejoin();
    void OnOpenScreen(const std::string& name);
    bool isShown() const;
};
