// How a match starts: at once, not under the loading indicator, whichever way
// it was entered; and a replayed match's first serve is played as a serve,
// whatever the last match left in the rally state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Loading.h"
#include "engine/ui/Layout.h"
#include "match/OverView.h"
#include "match_rig.h"

namespace {

using match_test::MatchRig;
using match_test::RigOptions;
using match_test::StandInPlayer;
using match_test::StrokeObserver;

engine::ui::Layout LoadLayout(const char* name) {
    return engine::ui::Layout::Load(std::string(TT_SOURCE_DIR) + "/assets/layouts/" + name +
                                    ".json");
}

// The indicator of the persistent overlay, shown as the toss (or the replay
// button) shows it just before the match scene loads.
class WithIndicator {
  public:
    WithIndicator() : overlay_(LoadLayout("Overlay")) {
        loading_ = std::make_unique<Loading>(overlay_.Require("Loading"));
    }
    Loading& loading() { return *loading_; }
    bool dimmed() const { return loading_->isShown() || loading_->isHideScheduled(); }

  private:
    engine::ui::Layout overlay_;
    std::unique_ptr<Loading> loading_;
};

struct EntryCase {
    const char* what;
    GameMode mode;
};

TEST(MatchStart, NoIndicatorOverAMatchThatPlays) {
    const EntryCase cases[] = {
        {"offline quick play", GameMode::Offline},
        {"the help match", GameMode::Help},
    };
    for (const EntryCase& c : cases) {
        MatchRig rig{RigOptions{.mode = c.mode, .build = false}};
        WithIndicator indicator;
        indicator.loading().ShowLodingIndicator();
        rig.Build();
        EXPECT_FALSE(indicator.dimmed()) << c.what;
        ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 10)) << c.what;
        EXPECT_FALSE(indicator.dimmed()) << c.what;
    }
}

TEST(MatchStart, OnlineTheOverviewStartsTheMatchAndTheIndicatorGoes) {
    MatchRig rig{RigOptions{.mode = GameMode::Online, .build = false}};
    engine::ui::Layout hud = LoadLayout("TableTennis");
    ASSERT_TRUE(hud.ok());
    WithIndicator indicator;
    indicator.loading().ShowLodingIndicator();
    rig.Build();
    OverView overview(hud.root());
    overview.Start();
    rig.Run(OverView::kShownSeconds + 0.1f);
    ASSERT_FALSE(overview.shown());
    EXPECT_FALSE(indicator.dimmed());
}

// The local player serves first and tries to serve from the first frame; the
// robot returns as it likes.
class ReplayedMatch : public ::testing::Test {
  protected:
    MatchRig rig{RigOptions{.games = 1, .localServesFirst = true}};

    // The robot leads 10:0; its next point ends the one-game match.
    void LoseTheMatch() {
        ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 10));
        rig.gs().gameInfo.OppScore = Constant::opp_score = 10;
        Constant::Out_player = Turn::Player_turn;
        rig.controller().ball()->DestroyBall("OUT");
        ASSERT_TRUE(rig.RunUntil([] { return Constant::game_stop; }, 20));
    }
};

TEST_F(ReplayedMatch, NoRallyIsArmedOverTheResult) {
    LoseTheMatch();
    rig.Run(10);
    EXPECT_FALSE(Constant::Game_start);
}

TEST_F(ReplayedMatch, TheFirstServeMadeAtOnceIsAServe) {
    struct LastMatch {
        const char* what;
        bool played;  // to its end; otherwise left from the pause screen mid-rally
    };
    for (LastMatch last : {LastMatch{"after a finished match", true},
                           LastMatch{"after a match left in a rally", false}}) {
        if (last.played) {
            LoseTheMatch();
            rig.Run(10);  // the result screen is read
        } else {
            ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 10));
        }
        rig.gs().curInningInfo.isMyService = true;  // the replay's toss
        WithIndicator indicator;
        indicator.loading().ShowLodingIndicator();  // the replay button's
        rig.Build();                                // the replayed match
        EXPECT_FALSE(indicator.dimmed()) << last.what;

        StandInPlayer player;
        StrokeObserver strokes;
        // Once struck, the serve stays struck: nothing arms it again while its
        // ball is in play.
        bool rearmed = false;
        struct Watcher : engine::Object {
        } watcher;
        engine::OnFixedUpdate(watcher, [&] {
            if (!strokes.strokes.empty() && Constant::First_Hit && Ball::Inst &&
                rig.controller().ralliesStarted() == 1)
                rearmed = true;
        });
        ASSERT_TRUE(rig.RunUntil(
            [&] {
                return !strokes.strokes.empty() &&
                       strokes.strokes.front().landing != StrokeObserver::Landing::Pending;
            },
            20))
            << last.what;
        const StrokeObserver::Stroke& serve = strokes.strokes.front();
        EXPECT_EQ(serve.striker, Turn::Player_turn) << last.what;
        EXPECT_TRUE(serve.serve) << last.what;
        EXPECT_EQ(serve.landing, StrokeObserver::Landing::ReceiverHalf) << last.what;
        EXPECT_EQ(rig.gs().gameInfo.UserScore + rig.gs().gameInfo.OppScore, 0) << last.what;
        // The rest of the point is played out.
        ASSERT_TRUE(rig.RunUntil([&] { return rig.controller().ralliesStarted() == 2; }, 120))
            << last.what;
        EXPECT_FALSE(rearmed) << last.what;
        engine::RemoveFrameCallbacks(watcher);
    }
}

}  // namespace
