// The real game, headless: what its start-up costs in sound, and the clock
// of the automation's `state`.
#include <gtest/gtest.h>

#include "app/AutomationState.h"
#include "services/SoundManager.h"
#include "services/SoundSynth.h"
#include "startup_game.h"

namespace {

using startup::StartUp;

TEST_F(StartUp, HeadlessGameSynthesisesNoSound) {
    const std::uint64_t before = audio::ClipsSynthesised();
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    ASSERT_NE(audio::SoundManager::Inst, nullptr);
    audio::SoundManager& sound = *audio::SoundManager::Inst;
    // The sounds are all there by name and length; they play (silently).
    EXPECT_EQ(sound.SFX(audio::SoundManager::kClick).name, "click");
    EXPECT_GT(sound.BG(audio::SoundManager::kMatchMusic).length(), 10.f);
    const int clicks = sound.timesPlayed(audio::SoundManager::kClick);
    sound.PlaySFX(audio::SoundManager::kClick);
    sound.PlayBG(audio::SoundManager::kMatchMusic);
    EXPECT_EQ(sound.timesPlayed(audio::SoundManager::kClick), clicks + 1);
    Seconds(1);
    EXPECT_EQ(audio::ClipsSynthesised(), before);
}

TEST_F(StartUp, StateClockCountsFramesAndGameTimeScaledAndUnscaled) {
    StartGame();
    engine::Json start = app::StateJson()["clock"];
    ASSERT_TRUE(start.is_object());
    for (const char* field : {"frames", "gameSeconds", "unscaledSeconds", "realSeconds"})
        ASSERT_TRUE(start.contains(field) && start[field].is_number()) << field;
    EXPECT_EQ(start["frames"].get<std::int64_t>(), 0);
    EXPECT_EQ(start["gameSeconds"].get<float>(), 0.f);

    struct Step {
        float timeScale;
        int frames;
        float gameSeconds, unscaledSeconds;  // since the start
    } steps[] = {
        {1.f, 60, 1.f, 1.f}, {0.5f, 60, 1.5f, 2.f}, {0.f, 30, 1.5f, 2.5f}, {2.f, 15, 2.f, 2.75f}};
    std::int64_t frames = 0;
    double wall = start["realSeconds"].get<double>();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.timeScale);
        engine::Time::setTimeScale(step.timeScale);
        Frames(step.frames);
        frames += step.frames;
        engine::Json clock = app::StateJson()["clock"];
        EXPECT_EQ(clock["frames"].get<std::int64_t>(), frames);
        EXPECT_NEAR(clock["gameSeconds"].get<float>(), step.gameSeconds, 1e-3f);
        EXPECT_NEAR(clock["unscaledSeconds"].get<float>(), step.unscaledSeconds, 1e-3f);
        EXPECT_GE(clock["realSeconds"].get<double>(), wall);  // the wall clock never runs back
        wall = clock["realSeconds"].get<double>();
    }
    engine::Time::setTimeScale(1);
}

// During a rally `state` shows the ball where it is this frame, in table units
// and on screen, moving the way its velocity says, and the player's racket.
TEST_F(StartUp, StateReportsTheLiveBallFrameByFrame) {
    StartGame(7, 1);
    ASSERT_TRUE(RunUntilScene("TableTennis", 30));
    app::SetAutoplay(true);
    // A rally in flight: served, the point not over.
    auto inFlight = [] {
        engine::Json rally = app::StateJson()["rally"];
        return rally["Game_start"].get<bool>() && !rally["First_Hit"].get<bool>() &&
               !rally["game_stop"].get<bool>();
    };
    for (int i = 0; i < 60 * 30 && !inFlight(); ++i) Frames(1);
    ASSERT_TRUE(inFlight());
    auto vec = [](const engine::Json& a) {
        return engine::Vec3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
    };
    engine::Json last = app::StateJson()["rally"];
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        Frames(1);
        engine::Json now = app::StateJson()["rally"];
        for (const char* field : {"ball", "ballVelocity", "ballScreen", "racket", "racketScreen"})
            ASSERT_TRUE(now.contains(field)) << field;
        const engine::Vec3 moved = vec(now["ball"]) - vec(last["ball"]);
        EXPECT_GT(moved.magnitude(), 0.01f) << "the ball stood still";
        // Along the table (a bounce turns only the height round).
        engine::Vec3 velocity = vec(now["ballVelocity"]);
        EXPECT_GT(moved.x * velocity.x + moved.z * velocity.z, 0.f) << "moved against its velocity";
        EXPECT_NE(now["ballScreen"], last["ballScreen"]);
        last = now;
    }
    app::SetAutoplay(false);
}

}  // namespace
