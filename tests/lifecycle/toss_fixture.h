#pragma once
// The toss screen on the lobby's real layout and a 3D view for its coin, over
// the lobby's test game state (LobbyStateFixture).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "LobbyStateFixture.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"
#include "lifecycle/TossSelectionPool.h"

namespace toss_test {

using lobby_state::TextOf;

class TossFixture : public lobby_state::LobbyStateFixture {
  protected:
    void SetUp() override {
        SetUpState(4);
        gs_->userInfo.Name = "Player";
        layout_ =
            engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/Menu.json");
        ASSERT_TRUE(layout_.ok());
        toss_ = std::make_unique<TossSelectionPool>(layout_.Require("TossSelection"), view_.root());
    }

    void TearDown() override {
        toss_.reset();
        TossSelectionPool::hooks = {};
        TearDownState();
    }

    // The dashboard's way in: the screen opens, Init runs 0.5 s later.
    void OpenAndInit() {
        TennisEventManager::OpenScreen("TossSelection");
        Seconds(0.5f);
        toss_->Init();
    }
    engine::Json lastSent() const { return sent().empty() ? engine::Json() : sent().back(); }

    engine::ui::Layout layout_;
    std::unique_ptr<TossSelectionPool> toss_;
};

}  // namespace toss_test
