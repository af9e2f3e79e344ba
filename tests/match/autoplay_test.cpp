// The built-in player: it plays through the touch handler only, and its
// serves and returns are legal strokes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutoMatchRig.h"
#include "AutoRallyLog.h"
#include "match/RallyEnums.h"

namespace {

using auto_test::AutoMatchRig;
using auto_test::AutoRallyLog;

// Watches each local stroke from the fixed update (before the ball's step)
// and records the order of the bounces that follow it ("o" the local half,
// "s" the far half) until the opponent strikes or the point ends.
class LocalStrokeWatch : public engine::Object {
  public:
    struct Stroke {
        bool serve = false;
        std::string bounces;
        BallHitType shot = BallHitType::MISS;
        bool pointEnded = false;
        // A serve bounces on its own half first and then on the far half; a
        // return bounces on the far half first.
        bool legal() const { return bounces.rfind(serve ? "os" : "s", 0) == 0; }
    };

    LocalStrokeWatch() {
        engine::OnFixedUpdate(*this, [this] { Step(); });
    }

    std::vector<Stroke> strokes;

    int Count(bool serve) const {
        int n = 0;
        for (const Stroke& s : strokes) n += s.serve == serve;
        return n;
    }
    int Legal(bool serve) const {
        int n = 0;
        for (const Stroke& s : strokes) n += s.serve == serve && s.legal();
        return n;
    }

  private:
    void Step() {
        if (open_) Follow();
        const bool rally = Ball::Inst && Constant::Game_start;
        if (rally && lastPlayerTurn_ && Constant::turn == Turn::Opp_turn) {
            strokes.push_back(
                {lastFirstHit_, "", static_cast<BallHitType>(Constant::_shotType), false});
            open_ = true;
            o_ = s_ = 0;
            Follow();  // bounces of the stroke's own step
        }
        lastPlayerTurn_ = rally && Constant::turn == Turn::Player_turn;
        lastFirstHit_ = Constant::First_Hit;
    }

    void Follow() {
        Stroke& s = strokes.back();
        if (Constant::oSide_pitch_counter > o_) s.bounces += "o";
        if (Constant::sSide_pitch_counter > s_) s.bounces += "s";
        o_ = Constant::oSide_pitch_counter;
        s_ = Constant::sSide_pitch_counter;
        if (!Constant::Game_start || Constant::turn == Turn::Player_turn) {
            s.pointEnded = !Constant::Game_start;
            open_ = false;
        }
    }

    bool open_ = false;
    int o_ = 0, s_ = 0;
    bool lastPlayerTurn_ = false;
    bool lastFirstHit_ = false;
};

TEST(AutoPlay, ItsServesAndReturnsAreLegalStrokes) {
    int serves = 0, legalServes = 0, returns = 0, legalReturns = 0, great = 0;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        AutoMatchRig m(match_test::RigOptions{.games = 3, .seed = seed},
                       AutoPlayer::Options{.seed = seed});
        LocalStrokeWatch watch;
        ASSERT_TRUE(m.RunUntil([] { return Constant::game_stop; }, 20000, 1.f / 60));
        serves += watch.Count(true);
        legalServes += watch.Legal(true);
        returns += watch.Count(false);
        legalReturns += watch.Legal(false);
        for (const auto& s : watch.strokes) great += !s.serve && s.shot == BallHitType::GREAT;
        // The player's own count agrees with what the match saw.
        EXPECT_EQ(m.player().stats().serves, watch.Count(true));
        EXPECT_EQ(m.player().stats().returns, watch.Count(false));
    }
    ASSERT_GT(serves, 20);
    ASSERT_GT(returns, 100);
    EXPECT_EQ(legalServes, serves);
    // Returns land on the far half, bar the odd one that clips the net or,
    // from a fast ball deep in a corner, flies out.
    EXPECT_GE(legalReturns, returns * 93 / 100) << legalReturns << " of " << returns;
    // The racket meets the ball in the middle: nearly every return is GREAT.
    EXPECT_GE(great, returns * 95 / 100) << great << " of " << returns;
}

TEST(AutoPlay, ItPlaysOnlyThroughTheTouchSurface) {
    AutoMatchRig m(match_test::RigOptions{.games = 1, .localServesFirst = true, .seed = 4});
    // While the pause screen is open the touch handler ignores the finger: the
    // serve never comes.
    MatchHooks::Pause_flag = true;
    ASSERT_TRUE(m.RunUntil([] { return Constant::Game_start; }, 10, 1.f / 60));
    m.RunUntil([] { return false; }, 8, 1.f / 60);
    EXPECT_TRUE(Constant::First_Hit);
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_EQ(m.player().stats().serves, 0);
    EXPECT_FALSE(Constant::able_to_service);
    // Touches count again: the serve follows within a second.
    MatchHooks::Pause_flag = false;
    EXPECT_TRUE(m.RunUntil([] { return !Constant::First_Hit; }, 1, 1.f / 60));
    EXPECT_EQ(Constant::turn, Turn::Opp_turn);
}

TEST(AutoPlay, TheServePullsTheRacketBackAndPushesItToTheBall) {
    AutoMatchRig m(match_test::RigOptions{.games = 1, .localServesFirst = true, .seed = 5});
    ASSERT_TRUE(m.RunUntil([] { return Constant::Game_start; }, 10, 1.f / 60));
    float farthest = 0;
    const engine::Vec3 ballStart = Ball::Inst->position();
    ASSERT_TRUE(m.RunUntil(
        [&] {
            farthest = std::max(farthest, m.rig().objects().localRacket().position().x);
            return !Constant::First_Hit;
        },
        2, 1.f / 60));
    EXPECT_GE(farthest, 8.f);  // pulled back to the far end first
    const engine::Vec3 racket = m.rig().objects().localRacket().position();
    // Then pushed to the ball: it is struck within the racket's reach, and
    // the racket stays there on its way back.
    EXPECT_GE(racket.x, ballStart.x + 0.15f - 1e-3f);
    EXPECT_LE(racket.x, ballStart.x + 0.5f + 1e-3f);
    EXPECT_TRUE(Constant::first_serve_success);
    EXPECT_TRUE(m.swipe().touching());
    // The finger goes up once the ball is on its way.
    m.Frame(1.f / 60);
    m.Frame(1.f / 60);
    EXPECT_FALSE(m.player().fingerDown());
    EXPECT_FALSE(engine::Input::GetMouseButton(0));
}

TEST(AutoPlay, APlayerThatLetsEveryBallPassOnlyServes) {
    AutoMatchRig m(match_test::RigOptions{.games = 1, .seed = 6},
                   AutoPlayer::Options{.seed = 6, .returnRate = 0});
    ASSERT_TRUE(m.RunUntil([] { return Constant::game_stop; }, 20000, 1.f / 30));
    EXPECT_EQ(m.player().stats().returns, 0);
    EXPECT_GT(m.player().stats().declined, 0);
    EXPECT_GT(m.player().stats().serves, 0);
}

// The perfect player gets to every ball it can return; the human-like one,
// which sees the ball late and moves its hand at a person's speed, misses
// some it could have reached.
TEST(AutoPlay, AHumanLikePlayerIsTooLateForSomeBallsThePerfectOneReaches) {
    struct Case {
        bool humanLike;
        bool late;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        int late = 0, returns = 0;
        for (std::uint64_t seed : {1u, 2u}) {
            AutoMatchRig m(
                match_test::RigOptions{.games = 3, .seed = seed},
                c.humanLike ? AutoPlayer::HumanLike(seed) : AutoPlayer::Options{.seed = seed});
            LocalStrokeWatch watch;
            ASSERT_TRUE(m.RunUntil([] { return Constant::game_stop; }, 20000, 1.f / 60));
            late += m.player().stats().tooLate;
            returns += watch.Count(false);
        }
        ASSERT_GT(returns, 50);
        EXPECT_EQ(late > 0, c.late) << late;
    }
}

TEST(AutoPlay, ASeededMatchReplaysExactly) {
    auto play = [](std::uint64_t seed) {
        AutoMatchRig m(match_test::RigOptions{.games = 1, .seed = seed},
                       AutoPlayer::Options{.seed = seed, .returnRate = 0.6f});
        AutoRallyLog log;
        EXPECT_TRUE(m.RunUntil([] { return Constant::game_stop; }, 20000, 1.f / 30));
        std::string record;
        for (const auto& r : log.rallies)
            record += std::to_string(static_cast<int>(r.server)) + "@" + std::to_string(r.u) + ":" +
                      std::to_string(r.o) + " ";
        return record;
    };
    const std::string first = play(11);
    EXPECT_EQ(play(11), first);
    EXPECT_NE(play(12), first);
}

}  // namespace
