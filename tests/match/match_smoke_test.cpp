// Whole offline matches on the manual clock, the local side played by the
// stand-in player: the match runs from "GAME START" to its end.
#include <gtest/gtest.h>

#include "match_rig.h"

namespace {

using match_test::MatchRig;
using match_test::RigOptions;
using match_test::StandInPlayer;

TEST(MatchSmoke, AOneGameMatchRunsToItsEnd) {
    MatchRig rig(RigOptions{.games = 1, .seed = 3});
    StandInPlayer player;
    ASSERT_TRUE(rig.RunUntil([] { return Constant::game_stop; }, 3000, 0.1f));
    const GameInfo& info = rig.gs().gameInfo;
    EXPECT_EQ(info.UserFinalPoint + info.OppFinalPoint, 1);
    // The last game went to 11 with two clear.
    const int winner = std::max(Constant::u_score, Constant::o_score);
    const int loser = std::min(Constant::u_score, Constant::o_score);
    EXPECT_GE(winner, 11);
    EXPECT_GE(winner - loser, 2);
    EXPECT_TRUE(winner == 11 || winner - loser == 2);
    EXPECT_EQ(Constant::win_loss, info.UserFinalPoint == 1);
    EXPECT_EQ(rig.controller().shownTexts().front(), "GAME START");
}

}  // namespace

namespace {

TEST(MatchSmoke, ThePracticeMatchIsStartedByTheScene) {
    MatchRig rig(RigOptions{.games = 2, .seed = 5, .mode = GameMode::Help});
    ASSERT_NE(Ball::Inst, nullptr);
    EXPECT_EQ(rig.controller().shownTexts().front(), "GAME START");
    StandInPlayer player;
    rig.Run(120, 0.05f);
    // Two games never end by points: the practice ends from its exit box.
    EXPECT_FALSE(Constant::game_stop);
    EXPECT_TRUE(Constant::is_Robot);
    EXPECT_GT(rig.controller().ralliesStarted(), 3);
}

}  // namespace
