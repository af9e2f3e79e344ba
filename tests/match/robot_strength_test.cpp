// The robot's strength over whole seeded matches against the built-in
// player: the share of points it wins grows with its level, and at the
// default level it holds a human-like player to real rallies, winning and
// losing points both ways. Prints a table of level, points and rally lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "AutoMatchRig.h"
#include "engine/Object.h"
#include "engine/Runtime.h"
#include "match/Constant.h"
#include "match/RobotStrength.h"

namespace {

using auto_test::AutoMatchRig;

// Every point of a match: who won it and how many strokes the rally had
// (the serve counts as one). A let is no point.
class PointLog : public engine::Object {
  public:
    struct Point {
        bool localWon = false;
        int strokes = 0;
    };
    std::vector<Point> points;

    PointLog() {
        engine::OnFixedUpdate(*this, [this] { Step(); });
    }

    // The match's last point, once the match has ended.
    void Close() {
        if (!open_) return;
        open_ = false;
        Decide(Constant::playerwin_set, Constant::oppwin_set, Constant::player_score,
               Constant::opp_score);
    }

  private:
    void Step() {
        if (Constant::game_stop) return Close();
        if (Constant::Game_start && !running_) {
            // A rally starts: the score now tells who won the last one.
            if (open_)
                Decide(Constant::playerwin_set, Constant::oppwin_set, Constant::player_score,
                       Constant::opp_score);
            open_ = true;
            strokes_ = 0;
            turn_ = Constant::turn;
            u_ = Constant::player_score;
            o_ = Constant::opp_score;
            uGames_ = Constant::playerwin_set;
            oGames_ = Constant::oppwin_set;
        } else if (Constant::Game_start && Constant::turn != turn_) {
            ++strokes_;
            turn_ = Constant::turn;
        }
        running_ = Constant::Game_start;
    }

    void Decide(int uGames, int oGames, int u, int o) {
        bool local = false;
        if (uGames > uGames_)
            local = true;
        else if (oGames > oGames_)
            local = false;
        else if (u > u_)
            local = true;
        else if (o > o_)
            local = false;
        else
            return;  // a let
        points.push_back({local, strokes_});
    }

    bool running_ = false, open_ = false;
    Turn turn_ = Turn::Player_turn;
    int strokes_ = 0, u_ = 0, o_ = 0, uGames_ = 0, oGames_ = 0;
};

struct Tally {
    int robot = 0, local = 0;  // points won
    int rallies = 0, strokes = 0, longRallies = 0, longest = 0;
    double RobotShare() const { return robot / double(robot + local); }
    double LongShare() const { return longRallies / double(rallies); }
};

constexpr int kMatches = 20;
constexpr int kLongRally = 5;

// kMatches three-game matches at a level, seeds 1..kMatches, the serve alternating.
Tally Play(int level, bool humanLike) {
    Tally t;
    for (std::uint64_t seed = 1; seed <= kMatches; ++seed) {
        AutoMatchRig m(
            match_test::RigOptions{.games = 3, .localServesFirst = seed % 2 == 1, .seed = seed},
            humanLike ? AutoPlayer::HumanLike(seed) : AutoPlayer::Options{.seed = seed});
        Constant::robot_speed = level;
        PointLog log;
        EXPECT_TRUE(m.RunUntil([] { return Constant::game_stop; }, 20000, 1.f / 60))
            << "level " << level << " seed " << seed;
        log.Close();
        for (const PointLog::Point& p : log.points) {
            (p.localWon ? t.local : t.robot) += 1;
            ++t.rallies;
            t.strokes += p.strokes;
            t.longRallies += p.strokes >= kLongRally;
            t.longest = std::max(t.longest, p.strokes);
        }
    }
    std::printf(
        "%-11s level %2d: robot %4d points, player %4d (robot %3.0f%%); strokes per "
        "rally %.1f, %3.0f%% of rallies %d or more, longest %d\n",
        humanLike ? "human-like" : "perfect", level, t.robot, t.local, 100 * t.RobotShare(),
        t.strokes / double(t.rallies), 100 * t.LongShare(), kLongRally, t.longest);
    return t;
}

TEST(RobotStrength, ThePointShareGrowsWithTheLevel) {
    const Tally weak = Play(robot::kLowest, true);
    const Tally middle = Play(robot::kDefault, true);
    const Tally strong = Play(robot::kHighest, true);
    ASSERT_GT(weak.rallies, 100);
    // A beginner beats the weakest robot; the strongest wins most points.
    EXPECT_LT(weak.RobotShare(), 0.25);
    EXPECT_GT(middle.RobotShare(), weak.RobotShare() + 0.1);
    EXPECT_GT(strong.RobotShare(), middle.RobotShare() + 0.05);
    EXPECT_GT(strong.RobotShare(), 0.5);
    // At the default level both sides win points and the rallies are real.
    EXPECT_GE(middle.RobotShare(), 1 / 3.0);
    EXPECT_LE(middle.RobotShare(), 2 / 3.0);
    EXPECT_GE(middle.LongShare(), 0.2);
}

// The perfect player returns every ball that comes within its reach, so the
// robot wins points from it only by placing balls it cannot reach; a stronger
// robot still wins more of them.
TEST(RobotStrength, AgainstThePerfectPlayerAStrongerRobotStillWinsMore) {
    const Tally weak = Play(robot::kLowest, false);
    const Tally strong = Play(robot::kHighest, false);
    EXPECT_GT(strong.RobotShare(), weak.RobotShare());
    EXPECT_GT(strong.robot, 0);
}

}  // namespace
