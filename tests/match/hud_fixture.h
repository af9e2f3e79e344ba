#pragma once
// The match overlay on the manual clock: the match layout, the global state
// in a memory preference store, the score board and the overlay, and
// recorders for what leaves through HUDLinks (sounds, messages, adverts) and
// for the pause and result screens the overlay drives; the timers as the
// persistent object holds them (and, for tests that route messages, the
// dispatcher).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../engine/ManualClock.h"
#include "core/GS.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/services/Device.h"
#include "engine/services/Preferences.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/Layout.h"
#include "match/Constant.h"
#include "match/HUDLinks.h"
#include "match/HUDManager.h"
#include "match/MatchHooks.h"
#include "match/ScoreDetail.h"
#include "net/SocketEventReceiver.h"
#include "net/TimerController.h"

namespace hud_test {

inline std::string LayoutPath() {
    return std::string(TT_SOURCE_DIR) + "/assets/layouts/TableTennis.json";
}

inline std::string TextOf(const engine::ui::Node& node) {
    return node.text ? node.text->value : std::string("<no text>");
}

struct PauseRecorder : IPauseScreen {
    std::vector<bool> moves;
    void MovePauseScreen(bool in) override { moves.push_back(in); }
};

struct ResultRecorder : IResultScreen {
    std::vector<engine::Json> shown;
    void OnCheckFinalStatus(const engine::Json& status) override { shown.push_back(status); }
};

class HudFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::log::SetConsole(false);
        Constant::RestoreInitialValues();
        MatchHooks::Clear();
        HUDLinks::Clear();
        engine::Input::Reset();
        engine::Random::Seed(7);
        prefs_ = engine::MakeMemoryPreferences();
        engine::Preferences::SetCurrent(prefs_.get());
        engine::Device::SetInfo(&device_);
        gs_ = std::make_unique<GS>("test-device");
        gs_->gameMode = GameMode::Offline;
        gs_->userInfo.ID = "me";
        timers_ = std::make_unique<TimerController>();
        layout_ = engine::ui::Layout::Load(LayoutPath());
        ASSERT_TRUE(layout_.ok());

        HUDLinks::PlaySFX = [this](int clip) { sounds.push_back("sfx" + std::to_string(clip)); };
        HUDLinks::PlayBG = [this](int clip) { sounds.push_back("bg" + std::to_string(clip)); };
        HUDLinks::StopBG = [this] { sounds.push_back("stopbg"); };
        HUDLinks::StopSFX = [this] { sounds.push_back("stopsfx"); };
        HUDLinks::MuteUnmuteAudio = [this](bool tag) { sounds.push_back(tag ? "mute" : "unmute"); };
        HUDLinks::SendData = [this](const engine::Json& e) { sent.push_back(e); };
        HUDLinks::ShowInterstitial = [this] { ++adverts; };
        HUDLinks::LoadInterstial = [this] { ++preloads; };
        HUDLinks::IsInternetConnection = [this] { return internet; };
        HUDLinks::RespTime = [this] { return respTime; };
        HUDLinks::pause = &pause;
        HUDLinks::result = &result;
    }

    void TearDown() override {
        hud_.reset();
        score_.reset();
        timers_.reset();
        receiver_.reset();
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

    // Makes the board and the overlay as the scene does (after GS is set up).
    void Make() {
        score_ = std::make_unique<ScoreDetail>(layout_.root());
        hud_ = std::make_unique<HUDManager>(layout_.root(), layout_);
        HUDLinks::pause = &pause;
        HUDLinks::result = &result;
    }

    // The process's dispatcher, for tests that route messages: made before the
    // timers and the screens, which register with it when they are created.
    void WithDispatcher() {
        timers_.reset();
        receiver_ = std::make_unique<SocketEventReceiver>();
        timers_ = std::make_unique<TimerController>();
    }

    void Run(float seconds, float frame = 0.05f) {
        const int frames = static_cast<int>(seconds / frame + 0.5f);
        for (int i = 0; i < frames; ++i) clock_.Frame(frame);
    }

    engine::ui::Node& Node(std::string_view name) { return layout_.root().Require(name); }
    std::vector<std::string> SentCodes() const {
        std::vector<std::string> codes;
        for (const auto& e : sent) codes.push_back(e["en"].get<std::string>());
        return codes;
    }

    engine::testing::ManualClock clock_;
    std::unique_ptr<engine::Preferences> prefs_;
    engine::FakeDeviceInfo device_{"test-device", "TestOS 1", "Test model"};
    std::unique_ptr<GS> gs_;
    std::unique_ptr<SocketEventReceiver> receiver_;
    std::unique_ptr<TimerController> timers_;
    engine::ui::Layout layout_;
    std::unique_ptr<ScoreDetail> score_;
    std::unique_ptr<HUDManager> hud_;

    PauseRecorder pause;
    ResultRecorder result;
    std::vector<std::string> sounds;
    std::vector<engine::Json> sent;
    int adverts = 0, preloads = 0;
    bool internet = true;
    float respTime = 0;
};

}  // namespace hud_test
