#pragma once
// The real game, headless, driven frame by frame (1/60 s each): a front end
// of the test's that feeds pointer presses into the frame like the window
// would, and a record of the scenes as they open, with the real time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FrontEnd.h"
#include "app/Game.h"
#include "engine/Input.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/services/Settings.h"
#include "engine/ui/Handlers.h"
#include "match/Constant.h"

namespace startup {

// The headless front end with a queue of input for the coming frames.
class TestFrontEnd : public app::HeadlessFrontEnd {
  public:
    explicit TestFrontEnd(std::deque<std::function<void()>>& input) : input_(input) {}
    void PumpEvents() override {
        if (input_.empty()) return;
        auto next = std::move(input_.front());
        input_.pop_front();
        if (next) next();
    }

  private:
    std::deque<std::function<void()>>& input_;
};

struct Opening {
    std::string scene;
    double realTime;
};

class StartUp : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        engine::Settings::Reset(engine::Json::object());
        engine::Input::Reset();
        dataDir_ = std::filesystem::temp_directory_path() /
                   ("tt-startup-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dataDir_);
        std::filesystem::create_directories(dataDir_);
    }

    void TearDown() override {
        game_.reset();
        engine::ui::Handlers::Clear();
        engine::Settings::Reset(engine::Json::object());
        engine::Input::Reset();
        Constant::Reconnect = false;
        Constant::reJoinBatMove = false;
        std::filesystem::remove_all(dataDir_);
    }

    // `quickMatchGames` > 0 opens an offline match of that many games after start-up.
    void StartGame(std::uint64_t seed = 7, int quickMatchGames = 0) {
        app::Options options;
        options.quickMatchGames = quickMatchGames;
        options.headless = true;
        options.fast = true;
        options.seed = seed;
        options.dataDir = dataDir_.string();
        game_ = std::make_unique<app::Game>(options);
        ASSERT_TRUE(game_->Start(std::make_unique<TestFrontEnd>(input_)));
        engine::SceneManager::Inst->OnSceneLoaded(
            engine::Object::Process(), [this](const std::string& name) {
                openings_.push_back({name, engine::Time::realtimeSinceStartup()});
            });
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) game_->Frame(kFrame);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.5f)); }
    // Frames until `name` is the active scene, at most `seconds`.
    bool RunUntilScene(const std::string& name, float seconds = 30) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (scene() == name) return true;
            Frames(1);
        }
        return scene() == name;
    }
    std::string scene() const { return engine::SceneManager::Inst->activeSceneName(); }

    // A press and a release at a window point, in two frames, as a player's tap.
    void QueueTap(engine::Vec2 at) {
        input_.push_back([at] { engine::Input::InjectPointerDown(at); });
        input_.push_back([at] { engine::Input::InjectPointerUp(at); });
    }
    bool InputPending() const { return !input_.empty(); }

    std::filesystem::path dataDir_;
    std::deque<std::function<void()>> input_;
    std::unique_ptr<app::Game> game_;
    std::vector<Opening> openings_;
};

}  // namespace startup
