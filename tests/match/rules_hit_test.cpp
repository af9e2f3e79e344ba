// Bounce counting, the hit permission and the serve speed-up.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/Log.h"
#include "match/Constant.h"
#include "match/RallyRules.h"

namespace {

// Checks the rules that decide whether a stroke counts, from the bounces of the ball so far.
// Contacts raise one counter per half in Constant, and HitAllowed and ServeSpeedUpDue judge plain
// values, while AbletoHit and ApplyInFlightRules read the same facts from Constant and also change
// its flags. The tables test the plain functions, and the other tests set the shared state, call
// once or repeatedly and look at what was left behind. In the tables o counts bounces on the local
// half (x above 0) and s those on the opponent's.
constexpr Turn kPlayer = Turn::Player_turn;
constexpr Turn kOpp = Turn::Opp_turn;

// The rules keep their state in static members, so it is reset before each test and again
// afterwards, to leave nothing for other tests in the same program.
class RulesHit : public ::testing::Test {
  protected:
    void SetUp() override { Constant::RestoreInitialValues(); }
    void TearDown() override { Constant::RestoreInitialValues(); }
};

TEST_F(RulesHit, BouncesAreCountedPerContactPointBySide) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<engine::Vec3> points = {{2.0f, 1.0f, 0.0f},
                                              {0.01f, 1.0f, 0.5f},
                                              {-3.0f, 1.0f, 0.0f},
                                              {0.0f, 1.0f, 0.0f},
                                              {nan, 1.0f, 0.0f}};
    // Points at x = 2 and 0.01 count for the local half and -3 for the opponent's. x = 0 and NaN
    // belong to neither, so five points give 3.
    EXPECT_EQ(rally::CountBounce(points), 3);
    EXPECT_EQ(Constant::oSide_pitch_counter, 2);
    EXPECT_EQ(Constant::sSide_pitch_counter, 1);
    rally::ClearBounces();
    EXPECT_EQ(Constant::oSide_pitch_counter, 0);
    EXPECT_EQ(Constant::sSide_pitch_counter, 0);
}

TEST_F(RulesHit, NetContactSetsTheFlagAndLogs) {
    // Has to exist before the call, since it collects what is logged during its lifetime.
    engine::log::Capture capture;
    rally::CountNetContact();
    EXPECT_TRUE(Constant::net_hit);
    EXPECT_TRUE(capture.Contains("net hit"));
}

// Names must match exactly, including case: "plane" and "Net" fall to Other.
TEST_F(RulesHit, ContactsByName) {
    EXPECT_EQ(rally::ContactOf("Plane"), rally::Contact::Table);
    EXPECT_EQ(rally::ContactOf("net"), rally::Contact::Net);
    EXPECT_EQ(rally::ContactOf("TennisCourt"), rally::Contact::Floor);
    EXPECT_EQ(rally::ContactOf("plane"), rally::Contact::Other);
    EXPECT_EQ(rally::ContactOf("Net"), rally::Contact::Other);
}

// One stroke attempt and whether it is permitted. The fields from turn to oppNormalHit are the
// arguments of HitAllowed, in the same order.
struct HitCase {
    const char* what;
    Turn turn;
    bool firstHit;
    bool serve;
    int o, s;
    bool oppNormalHit;
    bool allowed;
};

// The first hit needs no bounce. A serve may be returned after exactly one bounce on each half, a
// rally ball after exactly one on the striker's own half and none on the other. A reported stroke
// skips the count, but only on the opponent's turn.
const std::vector<HitCase> kHitCases = {
    {"serve out of the hand", kPlayer, true, false, 0, 0, false, true},
    {"opponent's serve out of the hand", kOpp, true, false, 0, 0, false, true},
    {"local receives a serve once on each half", kPlayer, false, true, 1, 1, false, true},
    {"local swings before the serve bounced on its half", kPlayer, false, true, 0, 1, false, false},
    {"local, serve bounced twice on the local half", kPlayer, false, true, 2, 1, false, false},
    {"local receives a rally ball once on its half", kPlayer, false, false, 1, 0, false, true},
    {"local, rally ball not bounced yet", kPlayer, false, false, 0, 0, false, false},
    {"local, rally ball bounced twice", kPlayer, false, false, 2, 0, false, false},
    {"local, rally ball also on the far half", kPlayer, false, false, 1, 1, false, false},
    {"opponent receives a serve once on each half", kOpp, false, true, 1, 1, false, true},
    {"opponent swings early at a serve", kOpp, false, true, 1, 0, false, false},
    {"opponent receives a rally ball once on its half", kOpp, false, false, 0, 1, false, true},
    {"opponent, rally ball twice on its half", kOpp, false, false, 0, 2, false, false},
    {"opponent, rally ball on the wrong half", kOpp, false, false, 1, 0, false, false},
    {"opponent's reported stroke is always accepted", kOpp, false, false, 1, 0, true, true},
    {"reported stroke on a serve", kOpp, false, true, 0, 0, true, true},
    {"a reported stroke does not help the local player", kPlayer, false, false, 0, 0, true, false},
};

TEST_F(RulesHit, HitPermissionTable) {
    for (const HitCase& c : kHitCases) {
        EXPECT_EQ(rally::HitAllowed(c.turn, c.firstHit, c.serve, c.o, c.s, c.oppNormalHit),
                  c.allowed)
            << c.what;
    }
}

TEST_F(RulesHit, AbletoHitClearsTheServeOnlyWhenTheStrokeIsMade) {
    for (const HitCase& c : kHitCases) {
        // AbletoHit changes the state it reads, so each row starts from a fresh one.
        Constant::RestoreInitialValues();
        Constant::turn = c.turn;
        Constant::First_Hit = c.firstHit;
        Constant::first_serve_success = c.serve;
        Constant::oSide_pitch_counter = c.o;
        Constant::sSide_pitch_counter = c.s;
        Constant::OppNormalhit = c.oppNormalHit;
        EXPECT_EQ(rally::AbletoHit(), c.allowed) << c.what;
        // A refused stroke leaves the serve flag set, and so does the first hit, which is the
        // serve itself. With {1, 1} and firstHit false the stroke is made and the flag goes.
        bool serveStillInFlight = c.serve && (!c.allowed || c.firstHit);
        EXPECT_EQ(Constant::first_serve_success, serveStillInFlight) << c.what;
    }
}

// The opponent serves; the local player swipes while the serve is still on the
// opponent's half. The serve stays a serve and can be returned once it bounced
// on the local half, instead of turning into a lost rally ball.
TEST_F(RulesHit, EarlySwingAtAServeChangesNothing) {
    Constant::turn = kPlayer;
    Constant::first_serve_success = true;
    Constant::sSide_pitch_counter = 1;
    // Repeated like a swipe lasting several frames: one refusal that cleared the serve flag would
    // make the following checks judge the ball as a rally ball.
    for (int step = 0; step < 5; ++step) EXPECT_FALSE(rally::AbletoHit());
    EXPECT_TRUE(Constant::first_serve_success);
    EXPECT_FALSE(rally::ApplyInFlightRules().point.decided());

    // The missing bounce on the local half makes the counts 1 and 1, and the same call now
    // succeeds and ends the serve.
    Constant::oSide_pitch_counter = 1;
    EXPECT_TRUE(rally::AbletoHit());
    EXPECT_FALSE(Constant::first_serve_success);
}

// next is the player who is to play the ball, so the server is the other one. receive tells
// whether the speed-up is still to be given.
struct SpeedUpCase {
    Turn next;
    bool receive;
    int o, s;
    bool due;
};

// With the opponent next, the local player served and o is the counter that matters; with the
// local player next it is s.
TEST_F(RulesHit, ServeSpeedUpAfterTheFirstBounceOnTheStrikersHalf) {
    const std::vector<SpeedUpCase> cases = {
        {kOpp, true, 1, 0, true},     // local serve bounced on the local half
        {kOpp, true, 0, 1, false},    // on the far half: not the striker's own
        {kOpp, true, 2, 0, false},    // only at exactly one
        {kOpp, false, 1, 0, false},   // already given
        {kPlayer, true, 0, 1, true},  // opponent's serve on its own half
        {kPlayer, true, 1, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rally::ServeSpeedUpDue(c.next, c.receive, c.o, c.s), c.due)
            << "o=" << c.o << " s=" << c.s << " receive=" << c.receive;
}

TEST_F(RulesHit, SpeedUpIsGivenOnce) {
    Constant::turn = kOpp;
    Constant::first_serve_success = true;
    Constant::receive_Firsthit = true;
    Constant::oSide_pitch_counter = 1;
    rally::InFlightStep first = rally::ApplyInFlightRules();
    EXPECT_TRUE(first.speedUpServe);
    EXPECT_FALSE(Constant::receive_Firsthit);
    // The result is 1.7 times the second vector: -2 gives -3.4, 1 gives 1.7 and 0.5 gives 0.85.
    // The first vector adds nothing while the speed-up is due.
    engine::Vec3 v = first.Velocity({1, 1, 1}, {-2, 1, 0.5f});
    EXPECT_EQ(v, (engine::Vec3{-3.4f, 1.7f, 0.85f}));
    // The bounce count is still 1, so it is the cleared receive_Firsthit that keeps the speed-up
    // from being given again on the next step.
    EXPECT_FALSE(rally::ApplyInFlightRules().speedUpServe);
}

}  // namespace
