#pragma once
// The game state lobby screens run on, for their tests: the manual clock
// (1/60 s frames), GS over a memory preference store, empty scenes to load, a
// recording of the requests sent (the game server counts as connected unless
// a test says otherwise) and a record of every screen opened. Fixtures derive
// from it, build their screens after SetUpState and destroy them before
// TearDownState.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GS.h"
#include "core/TennisEventManager.h"
#include "engine/Log.h"
#include "engine/ManualClock.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/graph/Scene.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "match/Constant.h"
#include "ui/ServerRequests.h"

namespace lobby_state {

inline std::string TextOf(const engine::ui::Node& node) {
    return node.text ? node.text->value : std::string("<no text>");
}

class LobbyStateFixture : public ::testing::Test {
  protected:
    void SetUpState(std::uint64_t seed) {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::SecretStore::SetCurrent(secrets_.get());
        engine::Random::Seed(seed);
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

    void TearDownState() {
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

    void Frames(int n) { clock_.Frames(n); }
    void Seconds(float s) { clock_.Frames(static_cast<int>(s * 60.f + 0.5f)); }
    static bool Shown(const engine::ui::Node& node) { return node.localScale.x > 0.99f; }
    static bool Hidden(const engine::ui::Node& node) { return node.localScale.x < 0.01f; }

    const std::vector<engine::Json>& sent() const { return ServerRequests::recorded(); }
    static engine::Json Msg(const char* text) { return engine::Json::parse(text); }

    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_ = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets_ = engine::MakeMemorySecretStore();
    std::unique_ptr<GS> gs_;
    engine::graph::Scene view_;
    engine::testing::Owner owner_;
    std::vector<std::string> opened_;
    bool connected_ = true;
};

}  // namespace lobby_state
