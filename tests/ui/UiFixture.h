/*
 * Gives each dialog test a complete small game around it and takes it down again. SetUp installs
 * the stores, the random seed, the game state, the scenes and the request recording, much of it in
 * process-wide statics, and TearDown puts those hooks back so that the next test does not inherit
 * them. In between, a test builds nodes with Panel, moves time on with Frames, Seconds or
 * OpenScene, and reads the outcome from the nodes, the game state or the recorded requests.
 */
#pragma once
// The dialogs on a manual clock (1/60 s frames): a runtime with the six
// scenes registered as empty scenes, a fresh preference store, the game
// state, a recording of the requests sent, and a small UI tree made in code.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GS.h"
#include "core/SessionConstants.h"
#include "core/TennisEventManager.h"
#include "engine/ManualClock.h"
#include "engine/Random.h"
#include "engine/SceneManager.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Node.h"
#include "ui/ServerRequests.h"

// A derived fixture with its own SetUp calls this one first, and with its own TearDown calls this
// one last, since its objects use the state kept here.
class UiFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Preferences::SetCurrent(prefs_.get());
        engine::SecretStore::SetCurrent(secrets_.get());
        engine::Random::Seed(3);
        gs_ = std::make_unique<GS>("me");
        gs_->userInfo.ID = "me";
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"})
            engine::SceneManager::Inst->Register(name,
                                                 [] { return std::make_unique<engine::Scene>(); });
        ServerRequests::StartRecording();
        ServerRequests::isConnected = [] { return true; };
        ServerRequests::SetSink([](const engine::Json&) {});
        SessionConstants::DefaultImage = {};
        SessionConstants::P_Allow = false;
    }

    void TearDown() override {
        // The nodes go first, while the clock and the game state still exist for whatever their
        // destruction touches; after this, references to nodes below the root dangle.
        root_.DestroyChildren();
        clock_.Shutdown();
        gs_.reset();
        ServerRequests::StopRecording();
        ServerRequests::isConnected = nullptr;
        ServerRequests::SetSink(nullptr);
        TennisEventManager::ClearAll();
        engine::ui::Handlers::Clear();
        engine::Preferences::SetCurrent(nullptr);
        engine::SecretStore::SetCurrent(nullptr);
        SessionConstants::_isLive = false;
        SessionConstants::is_Robot = false;
        SessionConstants::P_Allow = false;
    }

    void OpenScene(const std::string& name) {
        engine::SceneManager::Inst->LoadScene(name);
        clock_.Frame();
    }
    void Frames(int n) { clock_.Frames(n); }
    // Adding 0.5 rounds to the nearest frame, so a product just under a whole number loses none:
    // 0.35 s is 21 frames, 9.8 s is 588.
    void Seconds(float s) { clock_.Frames(static_cast<int>(s * 60.f + 0.5f)); }

    // A node with children of the given names (texts get a text, the others an image).
    engine::ui::Node& Panel(const std::string& name, std::initializer_list<const char*> children,
                            engine::ui::Node* parent = nullptr) {
        // Without a parent the panel hangs directly below the root. Each child then gets both a
        // text and an image, whatever its name.
        engine::ui::Node& panel = (parent ? *parent : root_).CreateChild(name);
        for (const char* child : children) {
            engine::ui::Node& c = panel.CreateChild(child);
            c.text.emplace();
            c.image.emplace();
        }
        return panel;
    }

    const std::vector<engine::Json>& sent() const { return ServerRequests::recorded(); }
    // With nothing sent this is a default Json value, so a comparison with an expected request
    // fails cleanly instead of reading an empty list.
    engine::Json lastSent() const { return sent().empty() ? engine::Json() : sent().back(); }

    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_ = engine::MakeMemoryPreferences();
    std::unique_ptr<engine::SecretStore> secrets_ = engine::MakeMemorySecretStore();
    std::unique_ptr<GS> gs_;
    engine::ui::Node root_{"Canvas"};
};
