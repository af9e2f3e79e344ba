// The in-flight and floor decisions, row by row, for both strikers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/Constant.h"
#include "match/RallyRules.h"

namespace {

using rally::BallState;
using rally::PointCall;
using rally::PointDecision;

constexpr Turn kPlayer = Turn::Player_turn;
constexpr Turn kOpp = Turn::Opp_turn;

enum class Ball { Rally, ServeNet, ServeClean };

struct Case {
    const char* what;
    Ball ball;
    int own;    // bounces on the striker's own half
    int other;  // bounces on the receiver's half
    PointCall call;
    bool strikerLoses;  // meaningful when call != None
};

// Written from the local striker's side (own = o, other = s); every case is
// also played mirrored for the opponent's strokes (own = s, other = o).
const std::vector<Case> kInFlight = {
    // rally ball
    {"rally, in the air", Ball::Rally, 0, 0, PointCall::None, false},
    {"rally, good bounce on the far half", Ball::Rally, 0, 1, PointCall::None, false},
    {"rally, touches the striker's own half first", Ball::Rally, 1, 0, PointCall::OUT, true},
    {"rally, own half and far half", Ball::Rally, 1, 1, PointCall::OUT, true},
    {"rally, two bounces on the far half", Ball::Rally, 0, 2, PointCall::OUT, false},
    {"rally, three bounces on the far half", Ball::Rally, 0, 3, PointCall::OUT, false},
    // serve that touched the net
    {"net serve, in the air", Ball::ServeNet, 0, 0, PointCall::None, false},
    {"net serve, once on own half", Ball::ServeNet, 1, 0, PointCall::None, false},
    {"net serve, once on each half", Ball::ServeNet, 1, 1, PointCall::None, false},
    {"net serve, twice on own half", Ball::ServeNet, 2, 0, PointCall::OUT, true},
    {"net serve, twice on own half then far", Ball::ServeNet, 2, 1, PointCall::OUT, true},
    {"net serve, good then twice on the far half: let", Ball::ServeNet, 1, 2, PointCall::LET, true},
    {"net serve, skipped own half, twice far: let", Ball::ServeNet, 0, 2, PointCall::LET, true},
    {"net serve, both halves twice: own half first", Ball::ServeNet, 2, 2, PointCall::OUT, true},
    // serve clear of the net
    {"serve, in the air", Ball::ServeClean, 0, 0, PointCall::None, false},
    {"serve, once on own half", Ball::ServeClean, 1, 0, PointCall::None, false},
    {"serve, once on each half (good)", Ball::ServeClean, 1, 1, PointCall::None, false},
    {"serve, twice on own half", Ball::ServeClean, 2, 0, PointCall::OUT, true},
    {"serve, skipped own half", Ball::ServeClean, 0, 1, PointCall::OUT, true},
    {"serve, good but not returned", Ball::ServeClean, 1, 2, PointCall::OUT, false},
    {"serve, good then back over the net unplayed", Ball::ServeClean, 2, 1, PointCall::OUT, false},
};

const std::vector<Case> kFloor = {
    {"rally, straight out", Ball::Rally, 0, 0, PointCall::OUT, true},
    {"rally, bounced on the far half, not returned", Ball::Rally, 0, 1, PointCall::OUT, false},
    {"serve, straight out", Ball::ServeClean, 0, 0, PointCall::OUT, true},
    {"serve, own half only", Ball::ServeClean, 1, 0, PointCall::OUT, true},
    {"serve, skipped own half", Ball::ServeClean, 0, 1, PointCall::OUT, true},
    {"serve, good, not returned", Ball::ServeClean, 1, 1, PointCall::OUT, false},
    {"net serve, straight out", Ball::ServeNet, 0, 0, PointCall::OUT, true},
    {"net serve, own half only", Ball::ServeNet, 1, 0, PointCall::OUT, true},
    {"net serve, skipped own half", Ball::ServeNet, 0, 1, PointCall::OUT, true},
    {"net serve, good, not returned", Ball::ServeNet, 1, 1, PointCall::OUT, false},
};

BallState StateFor(const Case& c, Turn striker) {
    BallState b;
    b.turn = Other(striker);  // who is to hit next
    b.serve = c.ball != Ball::Rally;
    b.net_hit = c.ball == Ball::ServeNet;
    bool local = striker == kPlayer;
    b.o = local ? c.own : c.other;
    b.s = local ? c.other : c.own;
    return b;
}

PointDecision Expected(const Case& c, Turn striker) {
    if (c.call == PointCall::None) return {};
    return {c.call, c.strikerLoses ? striker : Other(striker)};
}

std::string Describe(const Case& c, Turn striker, const BallState& b) {
    return std::string(c.what) + (striker == kPlayer ? " [local striker]" : " [opponent striker]") +
           " o=" + std::to_string(b.o) + " s=" + std::to_string(b.s);
}

TEST(RulesInFlight, EveryRowForBothStrikers) {
    for (Turn striker : {kPlayer, kOpp}) {
        for (const Case& c : kInFlight) {
            BallState b = StateFor(c, striker);
            PointDecision got = rally::DecideInFlight(b);
            PointDecision want = Expected(c, striker);
            EXPECT_EQ(got.call, want.call) << Describe(c, striker, b);
            if (want.decided()) {
                EXPECT_EQ(got.Out_player, want.Out_player) << Describe(c, striker, b);
            }
        }
    }
}

TEST(RulesInFlight, NetDoesNotMatterForARallyBall) {
    for (Turn striker : {kPlayer, kOpp}) {
        for (const Case& c : kInFlight) {
            if (c.ball != Ball::Rally) continue;
            BallState plain = StateFor(c, striker);
            BallState netted = plain;
            netted.net_hit = true;
            EXPECT_EQ(rally::DecideInFlight(plain), rally::DecideInFlight(netted))
                << Describe(c, striker, plain);
        }
    }
}

TEST(RulesFloor, EveryRowForBothStrikers) {
    for (Turn striker : {kPlayer, kOpp}) {
        for (const Case& c : kFloor) {
            BallState b = StateFor(c, striker);
            PointDecision got = rally::DecideOnFloor(b);
            PointDecision want = Expected(c, striker);
            EXPECT_EQ(got, want) << Describe(c, striker, b);
        }
    }
}

TEST(RulesFloor, NeverALet) {
    for (Turn next : {kPlayer, kOpp})
        for (bool serve : {false, true})
            for (bool net : {false, true})
                for (int o = 0; o <= 3; ++o)
                    for (int s = 0; s <= 3; ++s)
                        EXPECT_EQ(rally::DecideOnFloor({next, serve, net, o, s}).call,
                                  PointCall::OUT);
}

class RulesOnRallyState : public ::testing::Test {
  protected:
    void SetUp() override { Constant::RestoreInitialValues(); }
    void TearDown() override { Constant::RestoreInitialValues(); }
};

// The opponent's rally ball bounces once on the local half and reaches the
// floor without being struck: the local player loses.
TEST_F(RulesOnRallyState, OpponentBallUnreturnedReachesFloor) {
    Constant::turn = kPlayer;
    Constant::first_serve_success = false;
    Constant::oSide_pitch_counter = 1;
    rally::InFlightStep step = rally::ApplyInFlightRules();
    EXPECT_FALSE(step.point.decided());
    PointDecision floor = rally::ApplyFloorRule();
    EXPECT_EQ(floor, (PointDecision{PointCall::OUT, kPlayer}));
    EXPECT_EQ(floor.text(), "OUT");
    EXPECT_EQ(Constant::Out_player, kPlayer);
}

// The local rally ball touches the local half first: decided on the next step.
TEST_F(RulesOnRallyState, LocalBallOnOwnHalfEndsOnNextStep) {
    Constant::turn = kOpp;
    Constant::Out_player = kOpp;
    const engine::Vec3 contact[] = {{3.0f, 1.0f, 0.2f}};
    rally::CountBounce(contact);
    rally::InFlightStep step = rally::ApplyInFlightRules();
    EXPECT_EQ(step.point, (PointDecision{PointCall::OUT, kPlayer}));
    EXPECT_EQ(Constant::Out_player, kPlayer);
}

TEST_F(RulesOnRallyState, NetServeIsSlowedEveryStepAndLetOnSecondFarBounce) {
    Constant::turn = kOpp;
    Constant::first_serve_success = true;
    Constant::net_hit = true;
    Constant::oSide_pitch_counter = 1;
    Constant::sSide_pitch_counter = 1;
    rally::InFlightStep step = rally::ApplyInFlightRules();
    EXPECT_TRUE(step.slowNetServe);
    EXPECT_FALSE(step.point.decided());
    engine::Vec3 v = step.Velocity({0, 0, -8}, {});
    EXPECT_FLOAT_EQ(v.z, -3.0f);
    EXPECT_FLOAT_EQ(v.magnitude(), 3.0f);

    Constant::sSide_pitch_counter = 2;
    step = rally::ApplyInFlightRules();
    EXPECT_EQ(step.point, (PointDecision{PointCall::LET, kPlayer}));
    EXPECT_EQ(step.point.text(), "LET");
}

TEST_F(RulesOnRallyState, NoDecisionLeavesOutPlayerAlone) {
    Constant::turn = kOpp;
    Constant::Out_player = kOpp;
    rally::ApplyInFlightRules();
    EXPECT_EQ(Constant::Out_player, kOpp);
}

}  // namespace
