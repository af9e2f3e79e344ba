// The new-player controller's own parts: what it sees a moment late, how its
// aim strays, how it learns where the racket goes, and that its play is the
// same for the same seed.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "AimError.h"
#include "DelayLine.h"
#include "HandEye.h"
#include "NewPlayer.h"

namespace {

using namespace newplayer;

TEST(NewPlayerParts, DelayLineShowsTheSampleOfDelayFramesAgo) {
    DelayLine<int> eyes(15);
    for (int frame = 0; frame < 40; ++frame) {
        eyes.Push(frame);
        if (frame < 15) {
            EXPECT_EQ(eyes.seen(), nullptr) << frame;
            continue;
        }
        ASSERT_NE(eyes.seen(), nullptr);
        EXPECT_EQ(*eyes.seen(), frame - 15);
        if (frame == 15)
            EXPECT_EQ(eyes.seenBefore(), nullptr);
        else
            EXPECT_EQ(*eyes.seenBefore(), frame - 16);
    }
}

TEST(NewPlayerParts, AimErrorIsNormalWithItsSpreadAndFixedBySeed) {
    AimError a(5, 0.3f), b(5, 0.3f), c(6, 0.3f);
    double sum = 0, squares = 0;
    bool differs = false;
    constexpr int n = 20000;
    for (int i = 0; i < n; ++i) {
        const float e = a.Next();
        EXPECT_EQ(e, b.Next());
        differs = differs || e != c.Next();
        sum += e;
        squares += double(e) * e;
    }
    EXPECT_TRUE(differs);
    const double mean = sum / n;
    EXPECT_NEAR(mean, 0, 0.01);
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 0.3, 0.006);
}

// A perspective view of the table plane: the pointer a table point shows at.
Point2 View(Point2 t) {
    const double w = 0.05 * t.x + 0.01 * t.y + 1;
    return {(80 * t.y + 640) / w, (700 - 60 * t.x) / w};
}

TEST(NewPlayerParts, HandEyeLearnsAPerspectiveMapFromFourPointsOrMore) {
    HandEye eye;
    const Point2 seen[] = {{6, -1}, {6, 1}, {8.5, -1.2}, {8.5, 1.2}, {7, 0}};
    for (int i = 0; i < 3; ++i) eye.Learn(seen[i], View(seen[i]));
    EXPECT_FALSE(eye.Fit()) << "three points do not fix a projection";
    EXPECT_FALSE(eye.PointerFor({7, 0}));
    for (int i = 3; i < 5; ++i) eye.Learn(seen[i], View(seen[i]));
    ASSERT_TRUE(eye.Fit());
    // Points it never saw, inside and outside the learnt ones.
    for (Point2 t : {Point2{7.5, 0.5}, Point2{3, -2}, Point2{9, 2.5}}) {
        const auto p = eye.PointerFor(t);
        ASSERT_TRUE(p);
        EXPECT_NEAR(p->x, View(t).x, 1e-6);
        EXPECT_NEAR(p->y, View(t).y, 1e-6);
    }
}

// A game of the controller's own: the racket goes where the pointer's ray
// meets the table (the inverse of View) while the button is held, and the
// ball waits for the serve at (5.5, 2.1, 0).
class FakeServe {
  public:
    explicit FakeServe(std::uint64_t seed) : player_({.seed = seed}) {}

    // Runs `frames` frames; returns every pointer action with its frame.
    std::vector<std::pair<int, PointerAction>> Play(int frames) {
        std::vector<std::pair<int, PointerAction>> all;
        for (int f = 0; f < frames; ++f) {
            Sight s;
            s.rally = s.myServe = s.ballShown = true;
            s.ball = {5.5, 2.1, 0};
            s.racket = {racket_.x, 2.1, racket_.y};
            s.racketOnScreen = View(racket_);
            for (const PointerAction& a : player_.Frame(s)) {
                all.push_back({f, a});
                if (a.kind == PointerKind::Down) held_ = true;
                if (a.kind == PointerKind::Up) held_ = false;
                if (a.kind == PointerKind::Move && held_) racket_ = TableOf(a.at);
            }
            if (!firstAim_) firstAim_ = player_.lastAim();
        }
        return all;
    }
    const NewPlayer& player() const { return player_; }
    // The aim of the first swipe (the fake never serves, so the player tries again).
    std::optional<Point2> firstAim() const { return firstAim_; }

  private:
    static Point2 TableOf(Point2 p) {
        // View solved for the table point (two linear equations).
        const double a11 = 0.05 * p.x, a12 = 0.01 * p.x - 80, b1 = 640 - p.x;
        const double a21 = 0.05 * p.y + 60, a22 = 0.01 * p.y, b2 = 700 - p.y;
        const double det = a11 * a22 - a12 * a21;
        return {(b1 * a22 - a12 * b2) / det, (a11 * b2 - b1 * a21) / det};
    }
    NewPlayer player_;
    Point2 racket_{7.5, 0};
    bool held_ = false;
    std::optional<Point2> firstAim_;
};

TEST(NewPlayerPlay, ActsOnlyOnWhatItSawAQuarterSecondAgo) {
    FakeServe game(3);
    const auto actions = game.Play(40);
    ASSERT_FALSE(actions.empty());
    // The racket was on screen from the first frame; the hand moves 15 frames later.
    EXPECT_EQ(actions.front().first, 15);
    EXPECT_EQ(actions.front().second.kind, PointerKind::Down);
}

TEST(NewPlayerPlay, ServesAsTheHintSaysWithTheSeedsAimError) {
    FakeServe game(3);
    const auto actions = game.Play(60 * 8);
    ASSERT_TRUE(game.player().calibrated());
    // After learning the view: pulled back beyond the serve line, then a
    // swipe forward that ends with the release.
    bool pulledBack = false, released = false;
    for (const auto& [frame, a] : actions) {
        if (a.kind == PointerKind::Move && a.at.y < View({8.3, 0}).y) pulledBack = true;
        if (pulledBack && a.kind == PointerKind::Up) released = true;
    }
    EXPECT_TRUE(pulledBack);
    EXPECT_TRUE(released);
    // The swipe aims 0.6 in front of the ball, off by the seed's first two errors.
    AimError expected(3, 0.3f);
    const double ex = expected.Next(), ez = expected.Next();
    ASSERT_TRUE(game.firstAim());
    EXPECT_NEAR(game.firstAim()->x, 5.5 - 0.6 + ex, 1e-9);
    EXPECT_NEAR(game.firstAim()->y, 0 + ez, 1e-9);
    // The same seed plays the same, another one aims elsewhere.
    FakeServe again(3), other(4);
    const auto repeat = again.Play(60 * 8);
    ASSERT_EQ(repeat.size(), actions.size());
    for (std::size_t i = 0; i < actions.size(); ++i) {
        EXPECT_EQ(repeat[i].first, actions[i].first);
        EXPECT_EQ(repeat[i].second.at.x, actions[i].second.at.x);
        EXPECT_EQ(repeat[i].second.at.y, actions[i].second.at.y);
    }
    other.Play(60 * 8);
    ASSERT_TRUE(other.firstAim());
    EXPECT_NE(other.firstAim()->x, game.firstAim()->x);
}

}  // namespace
