#pragma once
// The start-up screens on a manual clock: a runtime driven frame by frame
// (1/60 s of real time each), the game state, the layout files of the game,
// and scenes that only record that they opened.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreFixture.h"
#include "core/Loading.h"
#include "core/SessionConstants.h"
#include "engine/ManualClock.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Layout.h"

class SceneFlow : public CoreFixture {
  protected:
    void SetUp() override {
        CoreFixture::SetUp();
        engine::Random::Seed(1);
        clock_ = std::make_unique<engine::testing::ManualClock>();
        gs_ = std::make_unique<GS>("test-device-id");
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"})
            RegisterRecordingScene(name);
        engine::SceneManager::Inst->OnSceneLoaded(
            engine::Object::Process(),
            [this](const std::string& name) { opened_.push_back(name); });
    }

    void TearDown() override {
        clock_->Shutdown();
        gs_.reset();
        SessionConstants::reJoinBatMove = false;
        SessionConstants::Reconnect = false;
        Loading::connection = {};
        engine::ui::Handlers::Clear();
        CoreFixture::TearDown();
    }

    // A layout file of the game, as the scenes load it.
    static engine::ui::Layout GameLayout(const std::string& name) {
        auto layout = engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/" +
                                               name + ".json");
        EXPECT_TRUE(layout.ok()) << name;
        EXPECT_EQ(layout.warnings(), 0) << name;
        return layout;
    }

    // A scene that does nothing but exist (the screens under test live in the test).
    void RegisterRecordingScene(const std::string& name) {
        engine::SceneManager::Inst->Register(name,
                                             [] { return std::make_unique<engine::Scene>(); });
    }

    void Frames(int count) { clock_->Frames(count); }
    // Frames of 1/60 s until `seconds` have passed since the test's last call.
    void Seconds(float seconds) { clock_->Frames(static_cast<int>(seconds * 60.f + 0.5f)); }

    std::string scene() const { return engine::SceneManager::Inst->activeSceneName(); }
    void OpenScene(const std::string& name) {
        engine::SceneManager::Inst->LoadScene(name);
        Frames(1);
        ASSERT_EQ(scene(), name);
    }

    GS& gs() { return *gs_; }
    const std::vector<std::string>& opened() const { return opened_; }

    std::unique_ptr<engine::testing::ManualClock> clock_;
    std::unique_ptr<GS> gs_;
    std::vector<std::string> opened_;
};
