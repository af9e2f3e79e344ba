// A ball that comes to rest on top of the net, with the real physics: the
// point is decided by the rules and the match goes on with the next rally.
#include <gtest/gtest.h>

#include "match_rig.h"

namespace {

using engine::Vec3;
using match_test::MatchRig;

struct OnNetCase {
    const char* what;
    Turn striker;   // who struck the ball last
    bool serve;     // the ball is a serve
    int own;        // bounces on the striker's own half before it reached the net
    Vec3 velocity;  // as it lands on the net top
    Turn pointTo;   // who wins the point
};

TEST(BallOnNet, ADeadBallOnTheNetIsDecidedAndTheMatchGoesOn) {
    const OnNetCase cases[] = {
        {"a local rally ball stops on the net", Turn::Player_turn, false, 0, {}, Turn::Opp_turn},
        {"the robot's rally ball stops on the net",
         Turn::Opp_turn,
         false,
         0,
         {},
         Turn::Player_turn},
        {"a local serve stays on the net after its first bounce: no let",
         Turn::Player_turn,
         true,
         1,
         {},
         Turn::Opp_turn},
        {"a local rally ball rolls along the net top",
         Turn::Player_turn,
         false,
         0,
         {0, 0, 0.8f},
         Turn::Opp_turn},
    };
    for (const OnNetCase& c : cases) {
        MatchRig rig;
        ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 10)) << c.what;
        Ball& ball = *rig.controller().ball();
        const MatchSettings& s = rig.objects().settings();
        // The stroke has been made: the ball is in play, the other player is to hit.
        Constant::First_Hit = false;
        Constant::first_serve_success = c.serve;
        Constant::turn = c.striker == Turn::Player_turn ? Turn::Opp_turn : Turn::Player_turn;
        rally::ClearBounces();
        const bool local = c.striker == Turn::Player_turn;
        (local ? Constant::oSide_pitch_counter : Constant::sSide_pitch_counter) = c.own;
        ball.SetBallKinematic(false);
        ball.SetPosition({0, s.tableTop + s.netHeight + s.ballRadius + 0.002f, -0.4f});
        ball.SetVelocity(c.velocity);

        ASSERT_TRUE(rig.RunUntil([&] { return rig.controller().ballfalldown; }, 3)) << c.what;
        const GameInfo& info = rig.gs().gameInfo;
        EXPECT_EQ(Constant::Out_player,
                  c.pointTo == Turn::Player_turn ? Turn::Opp_turn : Turn::Player_turn)
            << c.what;
        EXPECT_EQ(c.pointTo == Turn::Player_turn ? info.UserScore : info.OppScore, 1) << c.what;
        EXPECT_EQ(info.UserScore + info.OppScore, 1) << c.what;
        // The next rally is set up and played.
        ASSERT_TRUE(rig.RunUntil(
            [&] { return rig.controller().ralliesStarted() == 2 && Constant::Game_start; }, 15))
            << c.what;
    }
}

}  // namespace
