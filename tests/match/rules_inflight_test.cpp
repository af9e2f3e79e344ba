// The in-flight and floor decisions, row by row, for both strikers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "match/Constant.h"
#include "match/RallyRules.h"

namespace {

using rally::BallState;
using rally::PointCall;
using rally::PointDecision;

// Checks the verdicts on a ball in play: whether the point ends, with which call and at whose
// cost. Table rows are written from the striker's side; StateFor turns a row into a BallState and
// Expected into the wanted decision, once for each striker. NetWatch is fed timed steps instead,
// because its verdict depends on what happened in earlier ones. The last tests set the shared
// Constant fields and go through the Apply functions, which read them and record the loser in
// Out_player, so their fixture restores those fields around each test.
constexpr Turn kPlayer = Turn::Player_turn;
constexpr Turn kOpp = Turn::Opp_turn;

// Kind of stroke a row describes. A net touch is told apart only for serves, where it can turn an
// OUT into a LET; NetDoesNotMatterForARallyBall covers it for rally balls.
enum class Ball { Rally, ServeNet, ServeClean };

// One row, independent of which player strikes. The counts are relative to the striker, so the
// same row serves both directions once StateFor has mapped them onto o and s.
struct Case {
    const char* what;
    Ball ball;
    int own;    // bounces on the striker's own half
    int other;  // bounces on the receiver's half
    PointCall call;
    // In a LET row, true only means that the striker is the one named in Out_player.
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

// Once the ball is on the floor there is always a call, so no row here holds None. The striker
// loses unless the ball had already landed properly: a rally ball needs the far half, a serve
// needs both halves. A serve with own 0 and other 1 therefore still costs the server the point.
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

// A ball that comes to rest on the net, in every state the in-flight rules
// leave undecided.
const std::vector<Case> kOnNet = {
    {"rally, straight from the racket onto the net", Ball::Rally, 0, 0, PointCall::OUT, true},
    {"rally, bounced on the far half, back onto the net", Ball::Rally, 0, 1, PointCall::OUT, false},
    {"serve, straight onto the net", Ball::ServeClean, 0, 0, PointCall::OUT, true},
    {"serve, own half then onto the net", Ball::ServeClean, 1, 0, PointCall::OUT, true},
    {"serve, good, back onto the net", Ball::ServeClean, 1, 1, PointCall::OUT, false},
    {"net serve, straight onto the net", Ball::ServeNet, 0, 0, PointCall::OUT, true},
    {"net serve, own half then stays on the net: no let", Ball::ServeNet, 1, 0, PointCall::OUT,
     true},
    {"net serve, good, back onto the net", Ball::ServeNet, 1, 1, PointCall::OUT, false},
};

// Builds the state in which the row's ball is judged. For a row with own 1 and other 0, the local
// striker gives o=1, s=0 and turn=kOpp, while the opponent gives o=0, s=1 and turn=kPlayer.
BallState StateFor(const Case& c, Turn striker) {
    BallState b;
    // The rules receive no striker field, so the striker has to be expressed through the player
    // whose turn comes next.
    b.turn = Other(striker);  // who is to hit next
    b.serve = c.ball != Ball::Rally;
    b.net_hit = c.ball == Ball::ServeNet;
    bool local = striker == kPlayer;
    b.o = local ? c.own : c.other;
    b.s = local ? c.other : c.own;
    return b;
}

// Translates strikerLoses into the concrete loser that PointDecision carries. An undecided row
// gives a default decision, whose loser has no meaning.
PointDecision Expected(const Case& c, Turn striker) {
    if (c.call == PointCall::None) return {};
    return {c.call, c.strikerLoses ? striker : Other(striker)};
}

// Adds the mapped o and s to the row's name, since a failure message must show which of the two
// mirrored runs broke.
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
            // The loser is compared only for a decided row, so the rules are free to leave any
            // Out_player in an undecided result.
            if (want.decided()) {
                EXPECT_EQ(got.Out_player, want.Out_player) << Describe(c, striker, b);
            }
        }
    }
}

// Runs each rally row twice, differing only in net_hit, and compares the whole decisions with each
// other rather than with the table.
TEST(RulesInFlight, NetDoesNotMatterForARallyBall) {
    for (Turn striker : {kPlayer, kOpp}) {
        for (const Case& c : kInFlight) {
            if (c.ball != Ball::Rally) continue;
            BallState plain = StateFor(c, striker);
            BallState netted = plain;
            // StateFor leaves net_hit false for rally rows, so this is the single difference
            // between the two states.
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

// Goes through all 128 combinations of turn, serve, net touch and zero to three bounces on each
// half, including ones that play would have ended earlier. The braces fill BallState by position,
// so this depends on the order turn, serve, net_hit, o, s.
TEST(RulesFloor, NeverALet) {
    for (Turn next : {kPlayer, kOpp})
        for (bool serve : {false, true})
            for (bool net : {false, true})
                for (int o = 0; o <= 3; ++o)
                    for (int s = 0; s <= 3; ++s)
                        EXPECT_EQ(rally::DecideOnFloor({next, serve, net, o, s}).call,
                                  PointCall::OUT);
}

TEST(RulesOnNet, EveryRowForBothStrikers) {
    for (Turn striker : {kPlayer, kOpp}) {
        for (const Case& c : kOnNet) {
            BallState b = StateFor(c, striker);
            // Confirms that the row belongs in this table: a state already decided in flight would
            // not need the net rule. A failed ASSERT leaves the test at once, so later rows are
            // not run.
            ASSERT_FALSE(rally::DecideInFlight(b).decided()) << Describe(c, striker, b);
            EXPECT_EQ(rally::DecideOnNet(b), Expected(c, striker)) << Describe(c, striker, b);
        }
    }
}

// What the watch is told in one time step: whether the ball is on the net, and how fast it moves.
struct NetStep {
    bool onNet;
    float speed;
};
struct NetWatchCase {
    const char* what;
    std::vector<NetStep> steps;  // 1/16 s each (exact in binary)
    bool dead;                   // after the last step, and not before
};

// Two limits are exercised: 0.25 s of lying still, or 1 s on the net at any finite speed. Four
// still steps of 0.0625 s reach the first and three, 0.1875 s, do not; sixteen rolling steps reach
// the second. A bump restarts the still time, and leaving the net restarts the time on it, which
// is why 15 rolling steps, one away and one more rolling stay undecided.
TEST(RulesOnNet, DeadOnceStillOnTheNetOrCaughtOnItLongEnough) {
    // The two on-net speeds must lie on opposite sides of the watch's limit for a still ball.
    const NetStep still{true, 0.1f}, rolling{true, 2.f}, away{false, 5.f};
    auto times = [](NetStep step, int n) { return std::vector<NetStep>(n, step); };
    // Takes the first list by value so it can be extended and returned, which also lets calls be
    // nested.
    auto join = [](std::vector<NetStep> a, const std::vector<NetStep>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The row that rolls and then stops lasts 0.75 s in all, below the 1 s limit, so only the
    // still rule can end it. The not-a-number row lasts 0.5 s, long enough to fail if such a speed
    // counted as still.
    const NetWatchCase cases[] = {
        {"brushes the net in flight", times(rolling, 3), false},
        {"still on the top for 0.25 s", times(still, 4), true},
        {"still for 0.19 s only", times(still, 3), false},
        {"rolls along the top for 1 s", times(rolling, 16), true},
        {"rolls, then stops on the top", join(times(rolling, 8), times(still, 4)), true},
        {"rolls for 0.94 s, falls off, back on", join(join(times(rolling, 15), {away}), {rolling}),
         false},
        {"still, a bump, still again", join(join(times(still, 3), {rolling}), times(still, 3)),
         false},
        {"a non-finite speed is not still", times({true, std::nanf("")}, 8), false},
    };
    for (const NetWatchCase& c : cases) {
        // A fresh watch for each case, because the times it has gathered carry over from one Step
        // to the next.
        rally::NetWatch watch;
        bool dead = false;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            dead = watch.Step(c.steps[i].onNet, c.steps[i].speed, 0.0625f);
            // A watch that fires too early must fail here; the check after the loop sees only the
            // last step's answer.
            if (i + 1 < c.steps.size()) EXPECT_FALSE(dead) << c.what << " at step " << i;
        }
        EXPECT_EQ(dead, c.dead) << c.what;
    }
}

class RulesOnRallyState : public ::testing::Test {
  protected:
    // The Constant fields are static and outlive a test, so they are restored before it for a
    // known start and after it for whatever test runs next.
    void SetUp() override { Constant::RestoreInitialValues(); }
    void TearDown() override { Constant::RestoreInitialValues(); }
};

// The opponent's rally ball bounces once on the local half and reaches the
// floor without being struck: the local player loses.
TEST_F(RulesOnRallyState, OpponentBallUnreturnedReachesFloor) {
    Constant::turn = kPlayer;
    Constant::first_serve_success = false;
    // With the local player to hit next, o counts the receiver's half, so this is one good bounce.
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
    // Starts with the wrong loser, so the final check can pass only if the rules really write the
    // field.
    Constant::Out_player = kOpp;
    // A contact with positive x lies on the local half. CountBounce only counts it; the verdict
    // comes from the ApplyInFlightRules call that follows.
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
    // A speed of 8 along negative z comes out as 3 in the same direction. The magnitude check also
    // rules out any stray x or y part.
    engine::Vec3 v = step.Velocity({0, 0, -8}, {});
    EXPECT_FLOAT_EQ(v.z, -3.0f);
    EXPECT_FLOAT_EQ(v.magnitude(), 3.0f);

    // Only this count changes; the serve and net flags stay set from above, giving the row with
    // own 1 and other 2. The named player is the server.
    Constant::sSide_pitch_counter = 2;
    step = rally::ApplyInFlightRules();
    EXPECT_EQ(step.point, (PointDecision{PointCall::LET, kPlayer}));
    EXPECT_EQ(step.point.text(), "LET");
}

// With no bounce recorded there is no verdict, and an undecided step must not overwrite the loser
// that is already stored.
TEST_F(RulesOnRallyState, NoDecisionLeavesOutPlayerAlone) {
    Constant::turn = kOpp;
    Constant::Out_player = kOpp;
    rally::ApplyInFlightRules();
    EXPECT_EQ(Constant::Out_player, kOpp);
}

}  // namespace
