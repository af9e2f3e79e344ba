// The waiting scene when the server is to choose the next scene (back from
// the background during an online match): an answer moves on at once, no
// answer within the time-out opens the lobby instead of waiting for ever.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/WaitingScene.h"
#include "core/GS.h"
#include "startup_game.h"

namespace {

using startup::StartUp;

int Openings(const std::vector<startup::Opening>& openings, const std::string& name) {
    return static_cast<int>(std::count_if(openings.begin(), openings.end(),
                                          [&](const auto& o) { return o.scene == name; }));
}

TEST_F(StartUp, WaitingForTheServerGivesUpAfterItsTimeOutAndOpensTheLobby) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    GS::Inst->isCanRejoin = true;
    GS::Inst->LoadNextScene("Wait");  // the server picks the scene
    ASSERT_TRUE(RunUntilScene("Wait", 1));
    const double since = engine::Time::realtimeSinceStartup();
    Seconds(app::WaitingScene::kServerAnswerSeconds - 0.5f);
    EXPECT_EQ(scene(), "Wait");
    ASSERT_TRUE(RunUntilScene("Menu", 1));
    EXPECT_NEAR(openings_.back().realTime - since, app::WaitingScene::kServerAnswerSeconds, 0.05);
    EXPECT_EQ(GS::Inst->NextScene, "Menu");
    EXPECT_FALSE(GS::Inst->isCanRejoin);
}

TEST_F(StartUp, AnAnswerInTimeEndsTheWaitAndTheTimeOutDoesNothingLater) {
    StartGame();
    ASSERT_TRUE(RunUntilScene("Menu", 15));
    GS::Inst->LoadNextScene("Wait");
    ASSERT_TRUE(RunUntilScene("Wait", 1));
    Seconds(5);
    GS::Inst->LoadNextScene("Menu");  // the sign-in's answer: the lobby
    ASSERT_TRUE(RunUntilScene("Menu", 1));
    const int menus = Openings(openings_, "Menu");
    Seconds(app::WaitingScene::kServerAnswerSeconds);
    EXPECT_EQ(scene(), "Menu");
    EXPECT_EQ(Openings(openings_, "Menu"), menus);
}

}  // namespace
