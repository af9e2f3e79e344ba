#pragma once
// The lobby's screens (LobbyScreens over the real Menu layout and a 3D view)
// over the lobby's test game state (LobbyStateFixture). Tests set the
// hand-over flags in GS, then call MakeLobby() to build the lobby and run its
// start-up. The dispatcher and the timers exist before the lobby, as the
// persistent object holds them in the game.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LobbyStateFixture.h"
#include "core/PreferenceKeys.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "lifecycle/TossSelectionPool.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainDashboard.h"
#include "lobby/UIHeader.h"
#include "net/SocketEventReceiver.h"
#include "net/TimerController.h"
#include "ui/BusyAlertBox.h"

namespace lobby_test {

using lobby_state::TextOf;

class LobbyFixture : public lobby_state::LobbyStateFixture {
  protected:
    void SetUp() override {
        SetUpState(9);
        receiver_ = std::make_unique<SocketEventReceiver>();
        timers_ = std::make_unique<TimerController>();
    }

    void TearDown() override {
        lobby_.reset();
        canvas_.reset();
        timers_.reset();
        receiver_.reset();
        MainDashboard::hooks = {};
        UIHeader::hooks = {};
        TossSelectionPool::hooks = {};
        LobbyScreens::onMissingConnection = nullptr;
        TearDownState();
    }

    // Builds the lobby as the scene does and runs the dashboard's start-up.
    // `extraScreens` are screens of other parts of the lobby, stood in by
    // plain nodes of their name.
    void MakeLobby(std::initializer_list<const char*> extraScreens = {}) {
        auto layout =
            engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/Menu.json");
        ASSERT_TRUE(layout.ok());
        ASSERT_EQ(layout.warnings(), 0);
        canvas_ = std::make_unique<engine::ui::Canvas>(std::move(layout));
        for (const char* name : extraScreens) canvas_->root().CreateChild(name);
        lobby_ = std::make_unique<LobbyScreens>(*canvas_, view_.root());
        opened_.clear();
        lobby_->Start();
    }

    MainDashboard& dash() { return lobby_->dashboard(); }
    UIHeader& header() { return lobby_->header(); }
    TossSelectionPool& toss() { return lobby_->toss(); }
    engine::ui::Node& Node(std::string_view name) { return canvas_->layout().Require(name); }

    bool Opened(std::string_view name) const {
        for (const auto& o : opened_)
            if (o == name) return true;
        return false;
    }
    bool Sent(std::string_view code) const {
        for (const auto& e : sent())
            if (e.value("en", "") == code) return true;
        return false;
    }
    // The confirmation boxes the dashboard placed, oldest first.
    std::vector<BusyAlertBox*> Boxes() { return dash().popups.Of<BusyAlertBox>(); }

    std::unique_ptr<SocketEventReceiver> receiver_;
    std::unique_ptr<TimerController> timers_;
    std::unique_ptr<engine::ui::Canvas> canvas_;
    std::unique_ptr<LobbyScreens> lobby_;
};

}  // namespace lobby_test
