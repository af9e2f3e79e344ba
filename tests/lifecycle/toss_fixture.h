#pragma once
// The toss screen on the lobby's real layout and a 3D view for its coin, on
// the manual clock (1/60 s frames), with the game state in a memory
// preference store, empty scenes to load, and a recording of the requests
// sent (the game server counts as connected unless a test says otherwise).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../engine/ManualClock.h"
#include "core/GS.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/graph/Scene.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"
#include "lifecycle/TossSelectionPool.h"
#include "match/Constant.h"
#include "ui/ServerRequests.h"

namespace toss_test {

inline std::string TextOf(const engine::ui::Node& node) {
    return node.text ? node.text->value : std::string("<no text>");
}

class TossFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::SecretStore::SetCurrent(secrets_.get());
        engine::Random::Seed(4);
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"})
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        engine::SceneManager::Inst->LoadScene("Menu");
        clock_.Frame();
        gs_ = std::make_unique<GS>("test-device");
        gs_->userInfo.ID = "me";
        gs_->userInfo.Name = "Player";
        ServerRequests::StartRecording();
        ServerRequests::SetSink([](const engine::Json&) {});
        ServerRequests::isConnected = [this] { return connected_; };
        layout_ =
            engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/Menu.json");
        ASSERT_TRUE(layout_.ok());
        toss_ = std::make_unique<TossSelectionPool>(layout_.Require("TossSelection"), view_.root());
        TennisEventManager::OnOpenUIScreen.Subscribe(
            owner_, [this](const std::string& name) { opened_.push_back(name); });
    }

    void TearDown() override {
        toss_.reset();
        TossSelectionPool::hooks = {};
        clock_.Shutdown();
        gs_.reset();
        ServerRequests::StopRecording();
        ServerRequests::SetSink(nullptr);
        ServerRequests::isConnected = nullptr;
        TennisEventManager::ClearAll();
        engine::ui::Handlers::Clear();
        engine::Preferences::SetCurrent(nullptr);
        engine::SecretStore::SetCurrent(nullptr);
        Constant::RestoreInitialValues();
        engine::log::SetConsole(true);
    }

    // The dashboard's way in: the screen opens, Init runs 0.5 s later.
    void OpenAndInit() {
        TennisEventManager::OpenScreen("TossSelection");
        Seconds(0.5f);
        toss_->Init();
    }
    void Frames(int n) { clock_.Frames(n); }
    void Seconds(float s) { clock_.Frames(static_cast<int>(s * 60.f + 0.5f)); }
    static bool Shown(const engine::ui::Node& node) { return node.localScale.x > 0.99f; }
    static bool Hidden(const engine::ui::Node& node) { return node.localScale.x < 0.01f; }

    const std::vector<engine::Json>& sent() const { return ServerRequests::recorded(); }
    engine::Json lastSent() const { return sent().empty() ? engine::Json() : sent().back(); }
    static engine::Json Msg(const char* text) { return engine::Json::parse(text); }

    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_ = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets_ = engine::MakeMemorySecretStore();
    std::unique_ptr<GS> gs_;
    engine::ui::Layout layout_;
    engine::graph::Scene view_;
    std::unique_ptr<TossSelectionPool> toss_;
    engine::testing::Owner owner_;
    std::vector<std::string> opened_;
    bool connected_ = true;
};

}  // namespace toss_test
