// The touch handler: presses, drags and releases on the touch surface arm
// strokes, give their direction and move the racket.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "SwipeFixture.h"
#include "engine/Log.h"
#include "match/CourtBoundary.h"

namespace {

using engine::Vec3;
using swipe_test::SwipeFixture;

// Touches are sent as screen points projected from surface positions and come back as world points
// through a ray, so coordinates are compared within 0.002 instead of exactly.
constexpr float kTol = 2e-3f;

void ExpectNear(Vec3 got, Vec3 want, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// ---- ReCheckDirection ------------------------------------------------------------

struct DirectionCase {
    Vec3 in, out;
};

// A direction with positive x is negated as a whole, not in x alone, so it keeps its line: (7,
// 0.1, 0.3) becomes (-7, -0.1, -0.3). Zero or negative x passes unchanged, while 0.001 is already
// enough to flip the vector.
TEST(SwipeDirection, NeverTowardsTheLocalEnd) {
    const std::vector<DirectionCase> cases = {
        {{-1.2f, 0, 0.3f}, {-1.2f, 0, 0.3f}},  {{-1.2f, 0.2f, -0.4f}, {-1.2f, 0.2f, -0.4f}},
        {{7, 0.1f, 0.3f}, {-7, -0.1f, -0.3f}}, {{0, 0, 1}, {0, 0, 1}},
        {{0.001f, 0, -1}, {-0.001f, 0, 1}},
    };
    for (const DirectionCase& c : cases) EXPECT_EQ(SwipeDetection::ReCheckDirection(c.in), c.out);
}

// ---- arming a stroke --------------------------------------------------------------

TEST_F(SwipeFixture, APressAloneArmsNothing) {
    // A press sets two reference points: Initialposition, with x held at 0, for the stroke's
    // direction, and SwingInitialPosition, the full touch point, for the swing track that begins
    // with it.
    Press(7, 0);
    EXPECT_TRUE(swipe->touching());
    EXPECT_FALSE(Constant::Swipe_detect);
    ExpectNear(swipe->Initialposition, {0, SurfaceTop(), 0});
    ExpectNear(swipe->SwingInitialPosition, OnSurface(7, 0));
    ASSERT_EQ(swipe->pointTrack.size(), 1u);
    ExpectNear(swipe->pointTrack[0], OnSurface(7, 0));
}

// The finger's x stays at 7, so the -1.2 is not measured from it; only z is, here 0.3 - 0. Arming
// also moves Initialposition to z 0.3, the base for the next drag.
TEST_F(SwipeFixture, ASidewaysDragArmsAStrokeWithTheFixedForwardPart) {
    Press(7, 0);
    DragTo(7, 0.3f);
    EXPECT_TRUE(Constant::Swipe_detect);
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0.3f});
    ExpectNear(swipe->Initialposition, {0, SurfaceTop(), 0.3f});
}

TEST_F(SwipeFixture, TheDirectionIsTheMovementSinceTheLastArmingDrag) {
    Press(7, 0);
    DragTo(7, 0.3f);
    // Sideways this is 0.1 - 0.3 = -0.2. Measured from the press it would be +0.1, and the stroke
    // would go to the wrong side.
    DragTo(6.5f, 0.1f);
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, -0.2f});
    DragTo(6.4f, 0.1f);  // only forward: straight on
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0});
}

// The fixed forward part counts towards the length, so a minimum of 1.5 needs a sideways movement
// of about 0.9, since 1.2² + 0.9² = 1.5². A drag that is too short leaves the reference point at
// the press, so short movements add up until one arms.
TEST_F(SwipeFixture, ALongerMinimumSwipeNeedsALongerDrag) {
    swipe->minSwipe = 1.5f;
    Press(7, 0);
    DragTo(7, 0.5f);  // |(-1.2, 0, 0.5)| = 1.3
    EXPECT_FALSE(Constant::Swipe_detect);
    DragTo(7, 1.5f);  // |(-1.2, 0, 1.5)| = 1.92 from the press
    EXPECT_TRUE(Constant::Swipe_detect);
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 1.5f});
}

TEST_F(SwipeFixture, ADragInTheOpponentsTurnDisarms) {
    Press(7, 0);
    DragTo(7, 0.3f);
    ASSERT_TRUE(Constant::Swipe_detect);
    // The turn decides only whether the drag arms. The racket is moved either way, to z 0.8 * 1.2
    // = 0.96.
    Constant::turn = Turn::Opp_turn;
    DragTo(7, 0.8f);
    EXPECT_FALSE(Constant::Swipe_detect);
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0.3f});  // unchanged
    ExpectNear(racket().position(), {7, 2.1f, 0.96f});       // the racket still follows
}

TEST_F(SwipeFixture, AStationaryFingerMakesNoDrag) {
    Press(7, 0);
    DragTo(7, 0.3f);
    // The fixed forward part alone is long enough to arm a stroke, so treating a resting finger as
    // a drag would arm a new one right after the last was used.
    Constant::Swipe_detect = false;  // as a stroke clears it
    Idle(3);
    DragTo(7, 0.3f);  // a move event to where the finger already is
    EXPECT_FALSE(Constant::Swipe_detect);
}

TEST_F(SwipeFixture, SeveralMovesInOneFrameMakeOneDrag) {
    Press(7, 0);
    // Both moves are injected before the clock runs the frame, and only the last position counts.
    // Handled as two drags, they would leave a direction of 0.5 - 0.2 = 0.3 instead of 0.5.
    engine::Input::BeginFrame();
    engine::Input::InjectPointerMove(ScreenOf(OnSurface(7, 0.2f)));
    engine::Input::InjectPointerMove(ScreenOf(OnSurface(7, 0.5f)));
    clock.Frame();
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0.5f});
    ExpectNear(racket().position(), {7, 2.1f, 0.6f});
}

// The press must be handled first to set the reference, then the move to arm, then the release. In
// another order the drag would have no press to be measured from, or would come after the touch
// had ended.
TEST_F(SwipeFixture, APressDragAndReleaseInOneFrameAreHandledInOrder) {
    engine::Input::BeginFrame();
    engine::Input::InjectPointerDown(ScreenOf(OnSurface(7, 0)));
    engine::Input::InjectPointerMove(ScreenOf(OnSurface(7, -0.4f)));
    engine::Input::InjectPointerUp(ScreenOf(OnSurface(7, -0.4f)));
    clock.Frame();
    EXPECT_FALSE(swipe->touching());
    EXPECT_TRUE(Constant::Swipe_detect);
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, -0.4f});
    ExpectNear(swipe->lastposition, OnSurface(7, -0.4f));
}

// ---- touches that miss the surface -------------------------------------------------

TEST_F(SwipeFixture, ATouchOutsideTheSurfaceMovesAndArmsNothing) {
    const Vec3 start = racket().position();
    const std::vector<engine::Vec2> outside = {
        {640, 719},           // the sky over the far end
        ScreenOf({9, 0, 7}),  // the floor beside the table
    };
    // The press decides for the whole touch: after one that misses, later moves and the release
    // are ignored even though they lie on the surface.
    for (engine::Vec2 screen : outside) {
        PressAt(screen);
        EXPECT_FALSE(swipe->touching());
        DragTo(6, 0.5f);
        DragTo(5, 1.5f);
        ReleaseAt(ScreenOf(OnSurface(5, 1.5f)));
        EXPECT_FALSE(Constant::Swipe_detect);
        EXPECT_EQ(racket().position(), start);
    }
}

// TapVector is the screen point the ray is cast from, so the test sets it directly without a
// touch. Both results matter: the surface's tag and point on a hit, and isHit false when the ray
// goes to the floor.
TEST_F(SwipeFixture, TheTouchRayCountsOnlyWhenItMeetsTheSurfaceFirst) {
    swipe->TapVector = ScreenOf(OnSurface(6, 1));
    SwipeDetection::HitData hit = swipe->isRayhitCourt();
    ASSERT_TRUE(hit.isHit);
    EXPECT_EQ(hit.hitInfo.tag, "RayCourt");
    ExpectNear(hit.hitInfo.point, OnSurface(6, 1));
    swipe->TapVector = ScreenOf({9, 0, 7});
    EXPECT_FALSE(swipe->isRayhitCourt().isHit);
}

TEST_F(SwipeFixture, ADragOffTheSurfaceIsSkipped) {
    Press(7, 0);
    DragTo(7, 0.3f);
    const Vec3 at = racket().position();
    // Leaving the surface does not end the touch or move the reference point. The next drag is
    // therefore 0.6 - 0.3 = 0.3 sideways, with no new press.
    DragToScreen({640, 719});
    EXPECT_EQ(racket().position(), at);
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0.3f});
    DragTo(7, 0.6f);  // back on the surface: measured from the last arming drag
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0.3f});
    ExpectNear(racket().position(), {7, 2.1f, 0.72f});
}

TEST_F(SwipeFixture, TouchesAreIgnoredWhileThePauseScreenIsOpen) {
    MatchHooks::Pause_flag = true;
    const Vec3 start = racket().position();
    Press(7, 0);
    DragTo(6, 0.5f);
    Release(6, 0.5f);
    EXPECT_FALSE(Constant::Swipe_detect);
    EXPECT_EQ(racket().position(), start);
    MatchHooks::Pause_flag = false;
    // The press made during the pause was dropped, so a new one is needed before drags count
    // again.
    Press(7, 0);
    DragTo(6, 0.5f);
    EXPECT_TRUE(Constant::Swipe_detect);
    ExpectNear(racket().position(), {6, 2.1f, 0.6f});
}

// ---- the release ---------------------------------------------------------------------

TEST_F(SwipeFixture, AReleaseWhereTheLastDragEndedKeepsItsDirection) {
    Press(7, 0);
    DragTo(7, 0.3f);
    Release(7, 0.3f);
    EXPECT_FALSE(swipe->touching());
    EXPECT_TRUE(Constant::Swipe_detect);  // the stroke waits for the ball
    ExpectNear(Constant::SwipeDirection, {-1.2f, 0, 0.3f});
    ExpectNear(swipe->lastposition, OnSurface(7, 0.3f));
}

// A release away from the last drag's end is measured from that end, not from the press: 0.1 after
// a drag to 0.3 gives -0.2, although the finger is still to the right of where it went down. Each
// row starts with a new press, which resets the reference.
TEST_F(SwipeFixture, AReleaseFurtherAlongGoesTheWayTheFingerWent) {
    struct Case {
        float lastDragZ, releaseZ, wantZ;
    };
    const std::vector<Case> cases = {
        {0.3f, 0.5f, 0.2f},   // on to the right
        {0.3f, 0.1f, -0.2f},  // back to the left
        {-0.3f, -0.7f, -0.4f},
    };
    for (const Case& c : cases) {
        Press(7, 0);
        DragTo(7, c.lastDragZ);
        Release(7, c.releaseZ);
        EXPECT_LT(Constant::SwipeDirection.x, 0);
        ExpectNear(Constant::SwipeDirection, {-1.2f, 0, c.wantZ});
        ExpectNear(swipe->Swipevector, {-1.2f, 0, c.wantZ});
    }
}

// No drag arms in the opponent's turn, so the release must not write a direction either; it stays
// at its zero start value. The release point is still recorded in lastposition.
TEST_F(SwipeFixture, AReleaseWithoutAnArmedStrokeChangesNothing) {
    Constant::turn = Turn::Opp_turn;
    Press(7, 0);
    DragTo(7, 0.3f);
    Release(7, 0.6f);
    EXPECT_FALSE(Constant::Swipe_detect);
    EXPECT_EQ(Constant::SwipeDirection, Vec3{});
    ExpectNear(swipe->lastposition, OnSurface(7, 0.6f));
}

// ---- the racket follows the finger ----------------------------------------------------

struct FollowCase {
    const char* what;
    float x, z;   // the touch point
    Vec3 racket;  // where the racket goes
    float tilt;   // degrees about x
};

TEST_F(SwipeFixture, TheRacketFollowsTheTouchInsideItsLines) {
    const std::vector<FollowCase> cases = {
        {"middle", 7, 0, {7, 2.1f, 0}, 0},
        {"sideways gain 1.2 and tilt", 5, 0.5f, {5, 2.1f, 0.6f}, 54},
        {"other side", 5, -0.5f, {5, 2.1f, -0.6f}, -54},
        {"tilt held at 90", 6, 1.5f, {6, 2.1f, 1.8f}, 90},
        {"nearest line 0.5", 0.2f, 0, {0.5f, 2.1f, 0}, 0},
        {"farthest line 9", 10, 0, {9, 2.1f, 0}, 0},
        {"side line 3 before the gain", 4, 3.3f, {4, 2.1f, 3.6f}, 90},
        {"other side line", 4, -3.4f, {4, 2.1f, -3.6f}, -90},
    };
    // The press lies away from the first row's point (7, 0), because a move to where the finger
    // already is makes no drag.
    Press(8, 1);
    for (const FollowCase& c : cases) {
        DragTo(c.x, c.z);
        ExpectNear(racket().position(), c.racket, c.what);
        engine::Quat want = engine::Quat::AngleAxis(c.tilt, {1, 0, 0});
        engine::Quat got = racket().localRotation();
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1.
        EXPECT_NEAR(std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1,
                    1e-4f)
            << c.what;
    }
}

TEST_F(SwipeFixture, TheRacketKeepsItsHeight) {
    racket().setPosition({7.5f, 2.4f, 0});
    Press(7, 0);
    DragTo(6, 1);
    ExpectNear(racket().position(), {6, 2.4f, 1.2f});
}

TEST_F(SwipeFixture, ARejoinCountdownHoldsTheRacket) {
    Constant::reJoinBatMove = true;
    const Vec3 start = racket().position();
    Press(7, 0);
    DragTo(6, 1);
    EXPECT_EQ(racket().position(), start);
    EXPECT_TRUE(Constant::Swipe_detect);  // the swipe itself still counts
}

// The handler is called directly because a screen touch could not easily give such a point. NaN
// fails every ordered comparison, so limits alone cannot be relied on to stop it; the whole move
// is refused and logged.
TEST_F(SwipeFixture, ANonFiniteTouchPointIsRefused) {
    engine::log::Capture capture;
    const Vec3 start = racket().position();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    swipe->MovePlayerMouseDrag({nan, 2, 0});
    swipe->MovePlayerMouseDrag({5, 2, std::numeric_limits<float>::infinity()});
    EXPECT_EQ(racket().position(), start);
    EXPECT_TRUE(capture.Contains("not finite"));
}

// ---- the serve --------------------------------------------------------------------------

TEST_F(SwipeFixture, DuringTheServeTheRacketStaysBehindTheBallWhichFollowsItSideways) {
    // While serving, the racket's x may not go below the ball's plus 0.15, here 5.5 + 0.15 = 5.65.
    // The ball takes the racket's z, keeps its own x and y, and its scene node must move with it.
    PrepareLocalServe();
    Ball& b = MakeBall({5.5f, 2.1f, 0});
    Press(7.5f, 0);
    DragTo(5, 0.5f);  // nearer the net than the ball
    ExpectNear(racket().position(), {5.65f, 2.1f, 0.6f});
    ExpectNear(b.position(), {5.5f, 2.1f, 0.6f});
    DragTo(6.5f, 2.5f);  // z held at 1.8 while serving
    ExpectNear(racket().position(), {6.5f, 2.1f, 2.16f});
    ExpectNear(b.position(), {5.5f, 2.1f, 2.16f});
    DragTo(10, -2.5f);
    ExpectNear(racket().position(), {9, 2.1f, -2.16f});
    ExpectNear(b.position(), {5.5f, 2.1f, -2.16f});
    ExpectNear(b.node()->position(), b.position());
}

TEST_F(SwipeFixture, TheServeIsEnabledOncePulledBackToTheFarEnd) {
    PrepareLocalServe();
    MakeBall({5.5f, 2.1f, 0});
    racket().setPosition({7.5f, 2.1f, 0});
    Press(7.5f, 0);
    // The check uses the racket's position before the move, so the pull-back takes effect one drag
    // later than the racket arrives.
    DragTo(8.5f, 0);  // the racket stood at 7.5 before this move
    EXPECT_FALSE(Constant::able_to_service);
    DragTo(8.6f, 0.2f);  // it stood at 8.5
    EXPECT_TRUE(Constant::able_to_service);
}

TEST_F(SwipeFixture, TheServePullBackCountsOnlyInsideTheFarBox) {
    struct Case {
        Vec3 before;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {{8, 2.1f, 0}, true},        {{9, 2.1f, 2.9f}, true},      {{7.99f, 2.1f, 0}, false},
        {{8.5f, 2.1f, 3.1f}, false}, {{8.5f, 2.1f, -3.1f}, false},
    };
    PrepareLocalServe();
    MakeBall({5.5f, 2.1f, 0});
    Press(7.5f, 0);
    for (const Case& c : cases) {
        // The flag stays set once enabled, so it is cleared for each row to keep one result out of
        // the next.
        Constant::able_to_service = false;
        racket().setPosition(c.before);
        // The box is tested against the position set above, not the drag's target. The z
        // alternates between -0.1 and 0.1 from row to row, so each drag is a real movement; a
        // repeated point would skip the check.
        DragTo(6, c.before.z > 0 ? 0.1f : -0.1f);
        EXPECT_EQ(Constant::able_to_service, c.enabled) << c.before.x << ", " << c.before.z;
    }
}

TEST_F(SwipeFixture, OnlineTheServeWaitsForTheShotClock) {
    PrepareLocalServe();
    Constant::_isLive = true;
    MakeBall({5.5f, 2.1f, 0});
    // The racket already stands in the far box, so the shot clock flag is the one condition still
    // lacking.
    racket().setPosition({8.5f, 2.1f, 0});
    Press(8.5f, 0);
    DragTo(8.6f, 0);
    EXPECT_FALSE(Constant::able_to_service);
    Constant::time_start_stop = true;
    DragTo(8.7f, 0);
    EXPECT_TRUE(Constant::able_to_service);
}

TEST_F(SwipeFixture, AfterTheServeTheOrdinaryLinesApply) {
    PrepareLocalServe();
    Constant::First_Hit = false;  // the serve has been struck
    Ball& b = MakeBall({3, 2.1f, 0.4f});
    Press(7, 0);
    // Both serve limits would show here: the racket passes the ball's x of 3, and z 2.5 gives 3
    // instead of being held at 1.8 * 1.2 = 2.16.
    DragTo(2, 2.5f);
    ExpectNear(racket().position(), {2, 2.1f, 3});
    ExpectNear(b.position(), {3, 2.1f, 0.4f});  // the ball is left alone
}

// ---- the ball and the surface ------------------------------------------------------------

TEST_F(SwipeFixture, TheNewBallAndTheSurfaceIgnoreEachOther) {
    Ball& b = MakeBall({5.5f, 2.1f, 0});
    EXPECT_EQ(MatchHooks::player, swipe.get());
    // Only the pair of ball and touch surface is ignored. The ball must still collide with the
    // table, or it could not bounce.
    MatchHooks::player->avoidCollision();
    EXPECT_TRUE(scene->world().IsIgnoring(b.bodyId(), scene->touchSurface()));
    EXPECT_FALSE(scene->world().IsIgnoring(b.bodyId(), scene->table()));
}

TEST_F(SwipeFixture, ThePlayerSideHookEndsWithTheHandler) {
    EXPECT_EQ(MatchHooks::player, swipe.get());
    // The hook is a plain pointer to the handler, so it must be cleared when the handler is
    // destroyed, or later calls through it would reach freed memory.
    swipe.reset();
    EXPECT_EQ(MatchHooks::player, nullptr);
}

}  // namespace
