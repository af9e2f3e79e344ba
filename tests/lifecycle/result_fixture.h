/*
 * Runs the result, pause and HUD objects against a hand-driven clock, with process-wide state
 * replaced for each test and outgoing calls collected in plain vectors and counters. A derived
 * test first adjusts GS, Constant or the preferences, then calls Make() to build and start the
 * screens, acts on them, and moves time with Run(). The order matters because the screens choose
 * their starting buttons from the game mode they find. The JSON builders supply the match-end
 * message, either as the bare data object for the result screen or wrapped for the dispatcher.
 */
#pragma once
// The match scene's screens (MatchScreens on the real match layout) on the
// manual clock, with the global state in a memory preference store and
// recorders for what leaves through HUDLinks. The transition strips of the
// persistent backdrop are made too, as the pause screen moves them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/ManualClock.h"
#include "core/GS.h"
#include "core/UITransition.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/services/Device.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Layout.h"
#include "lifecycle/GameResult.h"
#include "lifecycle/MatchScreens.h"
#include "lifecycle/PauseScreen.h"
#include "lifecycle/ReMatch.h"
#include "match/Constant.h"
#include "match/HUDLinks.h"
#include "match/HUDManager.h"
#include "match/MatchHooks.h"
#include "match/ScoreDetail.h"

namespace result_test {

// A node without a text component yields a visible marker, so a wrong layout fails as a readable
// mismatch instead of a null dereference.
inline std::string TextOf(const engine::ui::Node& node) {
    return node.text ? node.text->value : std::string("<no text>");
}

class ScreensFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        MatchHooks::Clear();
        HUDLinks::Clear();
        engine::Input::Reset();
        // A fixed seed makes whatever draws from engine::Random repeat from run to run.
        engine::Random::Seed(11);
        prefs_ = engine::MakeMemoryPreferences();
        // Only a raw pointer is handed over; prefs_ stays the owner, so TearDown takes the pointer
        // back before the member is destroyed.
        engine::Preferences::SetCurrent(prefs_.get());
        engine::Device::SetInfo(&device_);
        gs_ = std::make_unique<GS>("test-device");
        // Offline is the default; online fixtures change it after this SetUp and before Make().
        gs_->gameMode = GameMode::Offline;
        gs_->userInfo.ID = "me";
        gs_->userInfo.Name = "Player";
        gs_->OppInfo.Name = "Te-7878";
        gs_->NextScene = "TableTennis";

        // Effects, music and muting share one list, so a test can check their order as well as
        // their presence. These lambdas capture this, which is why TearDown must clear HUDLinks
        // before the fixture goes away.
        HUDLinks::PlaySFX = [this](int clip) { sounds.push_back("sfx" + std::to_string(clip)); };
        HUDLinks::PlayBG = [this](int clip) { sounds.push_back("bg" + std::to_string(clip)); };
        HUDLinks::StopBG = [this] { sounds.push_back("stopbg"); };
        HUDLinks::StopSFX = [this] { sounds.push_back("stopsfx"); };
        HUDLinks::MuteUnmuteAudio = [this](bool tag) { sounds.push_back(tag ? "mute" : "unmute"); };
        HUDLinks::SendData = [this](const engine::Json& e) { sent.push_back(e); };
        HUDLinks::ShowInterstitial = [this] { ++adverts; };
        HUDLinks::LoadInterstial = [this] { ++preloads; };
        // Reads the member at call time, so a test can cut the network after SetUp.
        HUDLinks::IsInternetConnection = [this] { return internet; };

        strips_ = engine::ui::Layout::Parse(
            R"({"root": {"name": "Transition", "children": [
                {"name": "BlueStrip", "pos": [-800, 0]}, {"name": "YellowStrip", "pos": [800, 0]}]}})",
            "strips");
        // Built on the root of strips_, which therefore has to outlive it; TearDown resets the
        // transition while the layout still exists.
        transition_ = std::make_unique<UITransition>(strips_.root());
    }

    void TearDown() override {
        // The screens go first, while the clock, GS and the links they may use still exist. The
        // global pointers are withdrawn last, before the members behind them are destroyed.
        screens_.reset();
        transition_.reset();
        clock_.Shutdown();
        gs_.reset();
        HUDLinks::Clear();
        MatchHooks::Clear();
        engine::ui::Handlers::Clear();
        engine::Device::SetInfo(nullptr);
        engine::Preferences::SetCurrent(nullptr);
        Constant::RestoreInitialValues();
        engine::Input::Reset();
        engine::log::SetConsole(true);
    }

    // The screens as the match scene makes them (after GS is set up).
    void Make() {
        // The path starts at the source directory given by the build, so the test does not depend
        // on its working directory.
        screens_ = std::make_unique<MatchScreens>(engine::ui::Layout::Load(
            std::string(TT_SOURCE_DIR) + "/assets/layouts/TableTennis.json"));
        ASSERT_TRUE(screens_->built());
        screens_->Start();
        // Drops what building and starting played, so later comparisons hold just the sounds the
        // test itself caused.
        sounds.clear();
    }

    // These accessors dereference Inst unchecked, so call them after Make().
    GameResult& result() { return *GameResult::Inst; }
    PauseScreen& pause() { return *PauseScreen::Inst; }
    HUDManager& hud() { return *HUDManager::Inst; }

    void Run(float seconds, float frame = 0.05f) {
        // Rounds to the nearest whole frame: 1.05 s at 0.05 s gives 21 frames. Without the added
        // half, a quotient just under 21 would be cut to 20 and miss a timer.
        const int frames = static_cast<int>(seconds / frame + 0.5f);
        for (int i = 0; i < frames; ++i) clock_.Frame(frame);
    }

    // Reduces the recorded messages to their "en" codes in sending order; each must carry that
    // field as text.
    std::vector<std::string> SentCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : sent) codes.push_back(e["en"].get<std::string>());
        return codes;
    }

    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_;
    engine::FakeDeviceInfo device_{"test-device", "TestOS 1", "Test model"};
    std::unique_ptr<GS> gs_;
    engine::ui::Layout strips_;
    std::unique_ptr<UITransition> transition_;
    std::unique_ptr<MatchScreens> screens_;

    std::vector<std::string> sounds;
    std::vector<engine::Json> sent;
    int adverts = 0, preloads = 0;
    bool internet = true;
};

// An "HTHR" data object as the server sends it, texts everywhere.
inline engine::Json HthrData(std::string type, std::string reason, bool tournament = false) {
    // The score stays 2 games to 1 and 31 points to 24 whatever the type, so a "lose" message
    // carries the same numbers and the outcome comes from "type" alone.
    engine::Json d = engine::Json::object();
    d["tournament"] = tournament ? "true" : "false";
    d["type"] = type;
    d["dpf"] = "true";
    if (tournament) d["status"] = "1";
    d["reason"] = reason;
    d["isBuddy"] = "false";
    d["userInfo"] = {{"un", "Player"},
                     {"pp", "images/user_avatar/2.png"},
                     {"tp", "31"},
                     {"winset", "2"},
                     {"cc", "in"}};
    d["compInfo"] = {{"un", "Rival"},
                     {"pp", "images/user_avatar/5.png"},
                     {"tp", "24"},
                     {"winset", "1"},
                     {"cc", "us"}};
    return d;
}

// Takes the data by value and moves it in, so a caller's object stays intact for later comparison.
inline engine::Json Envelope(engine::Json data) {
    return engine::Json{{"en", "HTHR"}, {"data", std::move(data)}};
}

}  // namespace result_test
