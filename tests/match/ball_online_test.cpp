// The online side of the ball: stroke reports, strokes relayed by the server
// and the staging of a remote opponent's stroke.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/Runtime.h"
#include "match_recorders.h"
#include "match_rig.h"

namespace {

using engine::Json;
using engine::Vec3;
using match_test::MatchRig;
using match_test::Recorders;
using match_test::RigOptions;

// The members are built in the order they are declared: the recorder first, so it also hears the
// scene being built, then the rig, then a reference into the rig. SetUp runs after all three, so
// its flags win over whatever the scene's start left, and the calls recorded until then are
// dropped.
class BallOnline : public ::testing::Test {
  protected:
    void SetUp() override {
        Constant::_isLive = true;
        Constant::Game_start = true;
        hooks.calls.clear();  // the scene's start
    }
    Recorders hooks;
    MatchRig rig{RigOptions{.mode = GameMode::Online}};
    PlayingScript& ps = rig.controller();

    // A ball in reach of the local racket, ready to be struck.
    std::unique_ptr<Ball> LocalBall(bool serve) {
        // The ball is 0.2 in front of a racket at x 7.5, inside the half unit that the local reach
        // allows towards the net.
        auto ball = rig.NewBall({7.3f, 2.5f, 0.1f});
        Constant::turn = Turn::Player_turn;
        Constant::First_Hit = serve;
        Constant::able_to_service = true;
        // A serve is struck before any bounce, while a rally ball must have bounced once on the
        // local half or the stroke is ignored.
        Constant::oSide_pitch_counter = serve ? 0 : 1;
        Constant::Swipe_detect = true;
        Constant::SwipeDirection = {-1.2f, 0, 0.2f};
        return ball;
    }
};

// One stroke gives two calls, and their order is part of the check. The report carries the
// velocity after the launch and the racket's position, not the ball's.
TEST_F(BallOnline, AServeAgainstARobotIsReportedAsTwoMessages) {
    Constant::is_Robot = true;
    auto ball = LocalBall(true);
    ball->BallHitandMovement();
    ASSERT_EQ(hooks.calls, (std::vector<std::string>{"FT me them", "CLR me them"}));
    const StrokeReport& r = hooks.strokes.at(0);
    EXPECT_EQ(r.kind, StrokeReport::Kind::Serve);
    EXPECT_TRUE(r.hit);
    EXPECT_TRUE(r.FSS);
    EXPECT_EQ(r.vel, ball->velocity());
    EXPECT_EQ(r.pos, ps.Current_user->position());
    EXPECT_EQ(r.target, Constant::BalltargetLocation);
    EXPECT_FLOAT_EQ(r.spd, ball->velocity().magnitude());
    EXPECT_FLOAT_EQ(r.drag, rig.objects().settings().ballDrag);
    EXPECT_FALSE(r.swing);
}

// The racket is moved first because reach is measured from it: a ball at 1.5 is 0.6 below a racket
// at 2.1, just inside the window. The strike point keeps the ball's x and z, but its height goes
// from 1.5 up to 2.1, and the report sends that lifted point as rps.
TEST_F(BallOnline, AStrokeAgainstAHumanIsLiftedCappedAndSlowed) {
    auto ball = LocalBall(false);
    Constant::SwipeDirection = {-1.2f, 0, 0};
    ps.Current_user->setPosition({7.4f, 2.1f, 0});
    ball->SetPosition({7.3f, 1.5f, 0.1f});  // a low ball: a steep, fast launch
    ball->BallHitandMovement();
    EXPECT_EQ(Constant::ball_pos, (Vec3{7.3f, 2.1f, 0.1f}));
    EXPECT_LE(ball->velocity().y, 5.f);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    ASSERT_EQ(hooks.strokes.size(), 1u);
    EXPECT_EQ(hooks.strokes[0].kind, StrokeReport::Kind::Plain);
    EXPECT_EQ(hooks.strokes[0].rps, Constant::ball_pos);
}

// The robot has no phone of its own, so this side sends the stroke with the two ids swapped:
// "them" comes first as the striker. The ball lies 0.2 behind the robot's racket and has bounced
// once on its half, so the stroke is allowed.
TEST_F(BallOnline, TheRobotsStrokesAreReportedOnItsBehalf) {
    Constant::is_Robot = true;
    auto ball = rig.NewBall({-6.2f, 2.0f, 0});
    ball->SetBallKinematic(false);
    Constant::turn = Turn::Opp_turn;
    Constant::sSide_pitch_counter = 1;
    ps.Opp_user->setPosition({-6, 2.1f, 0});
    ball->BallHitandMovement();
    ASSERT_EQ(hooks.calls, std::vector<std::string>{"CLR them me"});
    EXPECT_EQ(hooks.strokes[0].kind, StrokeReport::Kind::RobotReturn);
    EXPECT_EQ(hooks.strokes[0].pos, ps.Opp_user->position());
}

// Vectors travel as text and numbers as bare values, all in the sender's frame, where its own end
// has positive x. The uid decides how the message is treated: "me" makes it an echo.
Json Stroke(const std::string& uid) {
    return Json{{"en", "CLR"},
                {"UID", uid},
                {"OID", "me"},
                {"hit", true},
                {"vel", "(8.5, 3.0, -0.5)"},
                {"rps", "(6.9, 2.1, 0.4)"},
                {"pos", "(7.2, 2.1, 0.4)"},
                {"spd", 9.0},
                {"drag", 0.02},
                {"swing", false}};
}

// The vectors are stored just as they were sent; mirroring is left to the moment the stroke is
// replayed.
TEST_F(BallOnline, AStrokeFromTheOtherPhoneIsStored) {
    Json m = Stroke("them");
    m["FS"] = true;
    m["target"] = "(2.0, 2.1, 0.0)";
    m["FSS"] = true;
    Ball::ReceiveStroke(m);
    EXPECT_TRUE(Constant::hit);
    EXPECT_EQ(Constant::liveballvelocity, (Vec3{8.5f, 3, -0.5f}));
    EXPECT_EQ(Constant::ball_pos, (Vec3{6.9f, 2.1f, 0.4f}));
    EXPECT_EQ(Constant::Player_position, (Vec3{7.2f, 2.1f, 0.4f}));
    EXPECT_FLOAT_EQ(Constant::_speed, 9);
    EXPECT_FLOAT_EQ(Constant::drag, 0.02f);
    EXPECT_GE(engine::Time::timeScale(), 1.5f);
    EXPECT_LE(engine::Time::timeScale(), 1.6f);
    EXPECT_EQ(Constant::BalltargetLocation, (Vec3{2, 2.1f, 0}));
    EXPECT_TRUE(Constant::first_serve_success);
    m["FSS"] = "true";  // only the bare value counts
    Ball::ReceiveStroke(m);
    EXPECT_FALSE(Constant::first_serve_success);
}

// The fields are read one after another, and what was read before a bad one is kept. The two
// halves together show the order: vel, then rps, then hit, then spd.
TEST_F(BallOnline, AQuotedNumberOrABadVectorStopsTheReading) {
    Json m = Stroke("them");
    m["spd"] = "9.0";
    engine::Time::setTimeScale(1);
    Ball::ReceiveStroke(m);
    EXPECT_TRUE(Constant::hit);  // read before the bad field
    EXPECT_EQ(Constant::_speed, 0);
    EXPECT_EQ(engine::Time::timeScale(), 1);

    // Without this reset, hit would still be true from the first message and the check below could
    // not tell that reading stopped before it.
    Constant::RestoreInitialValues();
    m = Stroke("them");
    m["rps"] = "(nan, 2.1, 0.4)";
    engine::log::Capture capture;
    Ball::ReceiveStroke(m);
    EXPECT_EQ(Constant::liveballvelocity, (Vec3{8.5f, 3, -0.5f}));
    EXPECT_EQ(Constant::ball_pos, Vec3{});
    EXPECT_FALSE(Constant::hit);
    EXPECT_TRUE(capture.Contains("\"rps\" is not a 3-vector"));
}

// Both flags are raised first so that clearing them can be seen, and the velocity stays zero
// because the rest of the echo is not stored.
TEST_F(BallOnline, TheEchoOfOurOwnStrokeOnlyClearsTheHitFlags) {
    Constant::hit = Constant::OppNormalhit = true;
    Ball::ReceiveStroke(Stroke("me"));
    EXPECT_FALSE(Constant::hit);
    EXPECT_FALSE(Constant::OppNormalhit);
    EXPECT_EQ(Constant::liveballvelocity, Vec3{});
    Constant::is_Robot = true;  // against a robot nothing is taken from the wire
    Ball::ReceiveStroke(Stroke("them"));
    EXPECT_FALSE(Constant::hit);
}

// Mirroring negates x and z and keeps the height: "op" (-7.5, 2.1, -0.5) becomes (7.5, 2.1, 0.5)
// for our own racket.
TEST_F(BallOnline, TheOtherPhonesStartPositionsPlaceTheRacketsMirrored) {
    // "up" is the other phone's own racket: our opponent's, seen from our end.
    Ball::ReceiveStroke(
        Json{{"UID", "them"}, {"up", "(8.0, 2.1, 1.0)"}, {"op", "(-7.5, 2.1, -0.5)"}});
    EXPECT_EQ(ps.Current_user->position(), (Vec3{7.5f, 2.1f, 0.5f}));
    EXPECT_EQ(ps.Opp_user->position(), (Vec3{-8, 2.1f, -1}));
}

// The first call only stages the return. Once the ball has flown on to x -6.5 the stroke is
// accepted, although the ball is still 1.9 to the side, and it is put on the mirrored strike point
// (-6.9, 2.1, -0.4).
TEST_F(BallOnline, AReturnIsTakenWhereTheOtherPhoneStruckIt) {
    // Our copy of the ball passes wide of the racket the other phone struck with.
    auto ball = rig.NewBall({-5.8f, 2.3f, 1.5f});
    Constant::turn = Turn::Opp_turn;
    Constant::First_Hit = false;
    Constant::sSide_pitch_counter = 1;
    Ball::ReceiveStroke(Stroke("them"));  // struck at (6.9, 2.1, 0.4) of its frame
    ball->BallHitandMovement();
    EXPECT_TRUE(Constant::OppNormalhit);
    EXPECT_EQ(Constant::turn, Turn::Opp_turn);  // not there yet
    ASSERT_TRUE(ball->SetPosition({-6.5f, 2.3f, 1.5f}));
    ball->BallHitandMovement();
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_EQ(ball->position(), (Vec3{-6.9f, 2.1f, -0.4f}));
    EXPECT_EQ(ball->velocity(), (Vec3{-8.5f, 3, 0.5f}));
}

// A serve has no flight to wait for, so staging already moves the ball and uses up hit; the second
// call launches it and places the racket from pos. A replayed stroke must not be reported, or it
// would go back to the phone it came from.
TEST_F(BallOnline, ARemoteServeIsReplayedMirroredAtOnce) {
    auto ball = rig.NewBall({-5.5f, 2.1f, 0});
    Constant::turn = Turn::Opp_turn;
    Constant::First_Hit = true;
    Ball::ReceiveStroke(Stroke("them"));
    ball->BallHitandMovement();  // staged: the ball goes where the other phone struck it
    EXPECT_TRUE(Constant::OppNormalhit);
    EXPECT_FALSE(Constant::hit);
    EXPECT_EQ(ball->position(), (Vec3{-6.9f, 2.1f, -0.4f}));
    ball->BallHitandMovement();  // accepted at once, with the mirrored velocity
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_EQ(ball->velocity(), (Vec3{-8.5f, 3, 0.5f}));
    EXPECT_EQ(ps.Opp_user->position(), (Vec3{-7.2f, 2.1f, -0.4f}));
    EXPECT_FALSE(Constant::OppNormalhit);
    EXPECT_FALSE(Constant::First_Hit);
    EXPECT_TRUE(hooks.strokes.empty());
}

}  // namespace
