/*
 * Checks how scenes are registered, loaded and destroyed by the SceneManager, using scenes that
 * write their life events to a shared trace. LoadScene only records a request; the change happens
 * at the end of the frame, so each test calls clock.Frame() before looking at the result. At that
 * point the old scene is destroyed and the factory registered under the name makes the new one,
 * whose Build is then called. Callbacks, timers and routines are tied to an owner, and the tests
 * check that those of a scene end with it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/ManualClock.h"
#include "engine/Routine.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A screen owned by its scene; it ticks while the scene lives.
struct TickingScreen : Object {
    explicit TickingScreen(int& ticks) {
        // The update is tied to this screen, so it stops when the screen is destroyed. The counter
        // is captured by reference and must outlive the screen.
        OnUpdate(*this, [&ticks] { ++ticks; });
    }
};

struct TestScene : Scene {
    TestScene(std::vector<std::string>& t, int& ticks) : trace(t), ticks(ticks) {}
    void Build() override {
        trace.push_back("build " + name());
        screen = std::make_unique<TickingScreen>(ticks);
        // The timer belongs to the scene itself. A tick line carrying an old scene's name would
        // mean the timer had outlived it.
        InvokeRepeating(*this, "Tick", 0, 0.1f, [this] { trace.push_back("tick " + name()); });
    }
    void OnDestroy() override { trace.push_back("destroy " + name()); }
    std::vector<std::string>& trace;
    int& ticks;
    std::unique_ptr<TickingScreen> screen;
};

class Scenes : public ::testing::Test {
  protected:
    // GoogleTest calls this after the members are constructed, so the clock has already set up
    // SceneManager::Inst.
    void SetUp() override {
        for (const char* name : {"Splash", "Loading", "Wait", "Login", "Menu", "TableTennis"}) {
            SceneManager::Inst->Register(
                name, [this] { return std::make_unique<TestScene>(trace, ticks); });
        }
    }
    SceneManager& scenes() { return *SceneManager::Inst; }

    std::vector<std::string> trace;  // outlives the runtime, which destroys the last scene
    int ticks = 0;
    ManualClock clock;
};

TEST_F(Scenes, NothingIsActiveBeforeTheFirstLoad) {
    EXPECT_EQ(scenes().activeScene(), nullptr);
    EXPECT_EQ(scenes().activeSceneName(), "");
    scenes().LoadScene("Splash");
    EXPECT_EQ(scenes().activeScene(), nullptr);  // deferred to the frame's end
    EXPECT_TRUE(scenes().loadPending());
    clock.Frame();
    EXPECT_EQ(scenes().activeSceneName(), "Splash");
    EXPECT_FALSE(scenes().loadPending());
}

TEST_F(Scenes, ChangingSceneDestroysTheOldOneAndEverythingItOwns) {
    Owner persistent;
    int persistentTicks = 0;
    OnUpdate(persistent, [&] { ++persistentTicks; });
    scenes().LoadScene("Menu");
    clock.Frame();
    clock.Frames(3);
    // Menu was built at the end of the first frame, after that frame's updates, so only the three
    // frames since then count.
    EXPECT_EQ(ticks, 3);
    scenes().LoadScene("TableTennis");
    clock.Frame();
    EXPECT_EQ(ticks, 4);  // the old screen's last update, in the frame of the change
    // OnDestroy before the new scene's Build.
    auto destroyMenu = std::find(trace.begin(), trace.end(), "destroy Menu");
    auto buildMatch = std::find(trace.begin(), trace.end(), "build TableTennis");
    ASSERT_NE(destroyMenu, trace.end());
    ASSERT_NE(buildMatch, trace.end());
    EXPECT_LT(destroyMenu, buildMatch);
    // Menu's lines are dropped here, so a line under its name after this point can only come from
    // work that survived the change.
    trace.clear();
    clock.Frames(30);
    // Only the new scene's work goes on, and the persistent object's.
    for (const std::string& line : trace) EXPECT_EQ(line, "tick TableTennis");
    EXPECT_FALSE(trace.empty());
    // The persistent owner is updated in every frame across both loads: 1 + 3 + 1 + 30.
    EXPECT_EQ(persistentTicks, 35);
}

TEST_F(Scenes, LoadedCallbacksHearEveryLoad) {
    Owner listener;
    std::vector<std::string> loaded;
    scenes().OnSceneLoaded(listener, [&](const std::string& name) { loaded.push_back(name); });
    scenes().LoadScene("Wait");
    clock.Frame();
    scenes().LoadScene("Menu");
    clock.Frame();
    EXPECT_EQ(loaded, (std::vector<std::string>{"Wait", "Menu"}));
}

TEST_F(Scenes, ALoadAskedForDuringBuildHappensAtTheNextFrameEnd) {
    struct Forwarding : Scene {
        // This request arrives while another load is being carried out. It must be neither lost
        // nor run inside that load, so Forward stays active for one full frame before Menu
        // replaces it.
        void Build() override { SceneManager::Inst->LoadScene("Menu"); }
    };
    scenes().Register("Forward", [] { return std::make_unique<Forwarding>(); });
    scenes().LoadScene("Forward");
    clock.Frame();
    EXPECT_EQ(scenes().activeSceneName(), "Forward");
    clock.Frame();
    EXPECT_EQ(scenes().activeSceneName(), "Menu");
}

TEST_F(Scenes, TheLastRequestOfAFrameWins) {
    scenes().LoadScene("Login");
    scenes().LoadScene("Menu");
    clock.Frame();
    EXPECT_EQ(scenes().activeSceneName(), "Menu");
    // The first request is overwritten, not queued: Login is not even built on the way.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "build Login"), 0);
}

TEST_F(Scenes, AnUnknownNameIsLoggedAndIgnored) {
    log::Capture capture;
    scenes().LoadScene("Menu");
    // Asked for after Menu in the same frame, where a valid name would win. An unknown one must
    // leave the pending request as it was.
    scenes().LoadScene("Lobby");
    clock.Frame();
    EXPECT_EQ(scenes().activeSceneName(), "Menu");
    EXPECT_TRUE(capture.Contains("Lobby"));
}

TEST_F(Scenes, AFailingFactoryLeavesNoSceneButNoCrash) {
    // One factory returns null and the other throws. Both must end with no active scene, the
    // exception must not leave Frame, and the later load of Menu shows that the manager still
    // works.
    scenes().Register("Broken", []() -> std::unique_ptr<Scene> { return nullptr; });
    scenes().Register("Throws",
                      []() -> std::unique_ptr<Scene> { throw std::runtime_error("no layout"); });
    scenes().LoadScene("Broken");
    clock.Frame();
    EXPECT_EQ(scenes().activeScene(), nullptr);
    scenes().LoadScene("Throws");
    clock.Frame();
    EXPECT_EQ(scenes().activeScene(), nullptr);
    scenes().LoadScene("Menu");
    clock.Frame();
    EXPECT_EQ(scenes().activeSceneName(), "Menu");
}

TEST_F(Scenes, RoutinesOfTheSceneEndWithIt) {
    scenes().LoadScene("Menu");
    clock.Frame();
    int steps = 0;
    auto loop = [&]() -> Routine {
        for (;;) {
            co_await NextFrame();
            ++steps;
        }
    };
    // The owner is the active scene, so destroying the scene is what stops this loop. Two frames
    // give two steps, and the frame of the change gives the third.
    RoutineHandle handle = StartRoutine(*scenes().activeScene(), loop());
    clock.Frames(2);
    scenes().LoadScene("Wait");
    clock.Frame();  // resumed once more in phase 4, then the scene goes in phase 6
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(handle.running());
    clock.Frames(5);
    EXPECT_EQ(steps, 3);
}

TEST_F(Scenes, TheRuntimeDestroysTheActiveSceneWhenItGoes) {
    scenes().LoadScene("Menu");
    clock.Frame();
    clock.Shutdown();
    EXPECT_EQ(trace.back(), "destroy Menu");
    // The pointer is cleared together with the runtime, so it is read directly here; the scenes()
    // helper would dereference null.
    EXPECT_EQ(SceneManager::Inst, nullptr);
}

}  // namespace
