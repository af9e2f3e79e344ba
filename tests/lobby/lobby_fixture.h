#pragma once
// The lobby's screens (LobbyScreens over the real Menu layout and a 3D view)
// on the manual clock (1/60 s frames), with the game state in a memory
// preference store, empty scenes to load, a recording of the requests sent,
// and a record of every screen opened. Tests set the hand-over flags in GS,
// then call MakeLobby() to build the lobby and run its start-up.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/ManualClock.h"
#include "core/GS.h"
#include "core/PreferenceKeys.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/graph/Scene.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"
#include "lifecycle/TossSelectionPool.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainDashboard.h"
#include "lobby/UIHeader.h"
#include "match/Constant.h"
#include "ui/BusyAlertBox.h"
#include "ui/ServerRequests.h"

namespace lobby_test {

inline std::string TextOf(const engine::ui::Node& node) {
    return node.text ? node.text->value : std::string("<no text>");
}

class LobbyFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::SecretStore::SetCurrent(secrets_.get());
        engine::Random::Seed(9);
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"})
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        engine::SceneManager::Inst->LoadScene("Menu");
        clock_.Frame();
        gs_ = std::make_unique<GS>("test-device");
        gs_->userInfo.ID = "me";
        ServerRequests::StartRecording();
        ServerRequests::SetSink([](const engine::Json&) {});
        ServerRequests::isConnected = [this] { return connected_; };
        TennisEventManager::OnOpenUIScreen.Subscribe(
            owner_, [this](const std::string& name) { opened_.push_back(name); });
    }

    void TearDown() override {
        lobby_.reset();
        canvas_.reset();
        MainDashboard::hooks = {};
        UIHeader::hooks = {};
        TossSelectionPool::hooks = {};
        LobbyScreens::onMissingConnection = nullptr;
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
        engine::Time::setTimeScale(1);
        engine::log::SetConsole(true);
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

    void Frames(int n) { clock_.Frames(n); }
    void Seconds(float s) { clock_.Frames(static_cast<int>(s * 60.f + 0.5f)); }
    static bool Shown(const engine::ui::Node& node) { return node.localScale.x > 0.99f; }
    static bool Hidden(const engine::ui::Node& node) { return node.localScale.x < 0.01f; }

    bool Opened(std::string_view name) const {
        for (const auto& o : opened_)
            if (o == name) return true;
        return false;
    }
    const std::vector<engine::Json>& sent() const { return ServerRequests::recorded(); }
    bool Sent(std::string_view code) const {
        for (const auto& e : sent())
            if (e.value("en", "") == code) return true;
        return false;
    }
    // The confirmation boxes the dashboard placed, oldest first.
    std::vector<BusyAlertBox*> Boxes() { return dash().popups.Of<BusyAlertBox>(); }
    static engine::Json Msg(const char* text) { return engine::Json::parse(text); }

    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_ = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets_ = engine::MakeMemorySecretStore();
    std::unique_ptr<GS> gs_;
    std::unique_ptr<engine::ui::Canvas> canvas_;
    engine::graph::Scene view_;
    std::unique_ptr<LobbyScreens> lobby_;
    engine::testing::Owner owner_;
    std::vector<std::string> opened_;
    bool connected_ = true;
};

}  // namespace lobby_test
