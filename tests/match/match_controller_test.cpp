// The match controller offline: the rally set-up, the texts between two
// rallies, the score, the service and the match end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Input.h"
#include "match_recorders.h"
#include "match_rig.h"

namespace {

using engine::Vec3;
using match_test::MatchRig;
using match_test::Recorders;
using match_test::RigOptions;
using Texts = std::vector<std::string>;

// These tests play the offline match in simulated time: the fixture's rig builds a match of three
// games with the local player serving first and a fixed seed, and the scene starts while the rig
// is constructed. A typical test notes how many texts have been shown, ends the point with
// EndPoint, waits in NextRally for the following ball, and then compares the new texts, the score
// and the server. State is shared through the static Constant and rig.gs(), so a test that sets
// one often has to set the other to match.
class Controller : public ::testing::Test {
  protected:
    Recorders hooks;  // before the rig, so that the scene start is recorded
    MatchRig rig{RigOptions{.games = 3, .localServesFirst = true, .seed = 4}};
    PlayingScript& ps = rig.controller();

    // Runs until the ball of the next rally exists.
    bool NextRally(float seconds = 20) {
        // The count is read before time runs, so the rally under way does not satisfy the wait.
        // Call this after ending a point and before the next ball exists, or it waits for the
        // rally after that.
        const int started = ps.ralliesStarted();
        return rig.RunUntil([&] { return ps.ralliesStarted() > started; }, seconds);
    }
    // The texts shown since `from`.
    Texts TextsSince(std::size_t from) const {
        // `from` is a size of shownTexts() noted earlier in the same test. It must not exceed the
        // present size, as the range would then start beyond the end.
        return Texts(ps.shownTexts().begin() + static_cast<long>(from), ps.shownTexts().end());
    }
    // Ends the point of the current ball against `loser`.
    void EndPoint(const std::string& text, Turn loser) {
        // A failed ASSERT leaves just this helper, and the calling test carries on with its next
        // line.
        ASSERT_NE(Ball::Inst, nullptr);
        // DestroyBall is given the text alone, so the loser has to be in Constant before the call.
        Constant::Out_player = loser;
        Ball::Inst->DestroyBall(text);
    }
    void SetScore(int user, int opp) {
        // The score is held in two places, Constant and gameInfo. Both get the same numbers so
        // that the next point counts on from one agreed score.
        Constant::player_score = rig.gs().gameInfo.UserScore = user;
        Constant::opp_score = rig.gs().gameInfo.OppScore = opp;
    }
};

// No time has run when the first checks are made: the ball, the turn, the first text and the
// stadium are already in place once the rig is built.
TEST_F(Controller, TheFirstRallyIsSetUpWhileGameStartIsShown) {
    ASSERT_NE(Ball::Inst, nullptr);
    EXPECT_EQ(Ball::Inst->position(), (Vec3{5.5f, 2.1f, 0}));
    EXPECT_TRUE(Ball::Inst->BallBody()->isKinematic());
    EXPECT_FALSE(Constant::able_to_service);
    EXPECT_EQ(Constant::turn, Turn::Player_turn);
    EXPECT_EQ(Constant::service_turn, Turn::Player_turn);
    EXPECT_EQ(ps.shownTexts(), Texts{"GAME START"});
    EXPECT_EQ(ps.settext, "Set:-3");
    EXPECT_EQ(hooks.Count("avoidCollision"), 1);
    EXPECT_TRUE(
        rig.objects().world().IsIgnoring(Ball::Inst->bodyId(), rig.objects().touchSurface()));
    EXPECT_TRUE(rig.objects().stadium()[0]->activeSelf());
    EXPECT_FALSE(rig.objects().stadium()[1]->activeSelf());
    EXPECT_FALSE(Constant::is_Robot);

    // Together with the next wait this pins the delay: Game_start is still false after 1.45 s and
    // must be true by about 1.65 s.
    rig.Run(1.45f);
    EXPECT_FALSE(Constant::Game_start);
    ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 0.2f));
    EXPECT_TRUE(Constant::First_Hit);
    EXPECT_TRUE(Constant::receive_Firsthit);
    EXPECT_EQ(Constant::service_count, 1);
    EXPECT_EQ(hooks.Count("StopTutorials"), 1);
    EXPECT_EQ(hooks.Count("Invoke_UpdateTutorialTimer"), 1);

    // The robot comes into play a little after Game_start. Later tests wait for is_Robot when they
    // need the opening text to be over.
    ASSERT_TRUE(rig.RunUntil([] { return Constant::is_Robot; }, 1));
    EXPECT_TRUE(Constant::set_Completedservice);
}

TEST_F(Controller, TheLocalRacketStaysWhereTheFingerHoldsIt) {
    // Both rackets are moved off their start positions so that a reset shows. With the finger down
    // the local one keeps z 1.2 while the robot's returns to (-7.5, 2.1, 0).
    ps.Current_user->setPosition({8.4f, 2.1f, 1.2f});
    ps.Opp_user->setPosition({-4, 2.1f, 2});
    engine::Input::InjectPointerDown({600, 200});
    ps.SetTheTurnOfService();
    EXPECT_EQ(ps.Current_user->position(), (Vec3{8.4f, 2.1f, 1.2f}));
    EXPECT_EQ(ps.Opp_user->position(), (Vec3{-7.5f, 2.1f, 0}));
    // The ball keeps its fixed serve x and y and takes z from the held racket, here 1.2.
    EXPECT_EQ(Ball::Inst->position(), (Vec3{5.5f, 2.1f, 1.2f}));
    engine::Input::InjectPointerUp({600, 200});
    // The second set-up runs in a new input frame after the release. With no finger down, the
    // local racket goes back to x 7.5 and z 0.
    engine::Input::BeginFrame();
    ps.SetTheTurnOfService();
    EXPECT_EQ(ps.Current_user->position(), (Vec3{7.5f, 2.1f, 0}));
}

// One row holds the score and serve count before a point, how the point ends, and the texts, score
// and server expected at the next rally.
struct PointCase {
    const char* name;
    int user, opp, serves;  // before the point (serves: service_count)
    const char* text;
    Turn loser;
    Texts texts;
    int userAfter, oppAfter;
    bool localServesNext;
};

TEST_F(Controller, TextsScoreAndServiceBetweenTwoRallies) {
    // At 3:2 a serve count of 1 keeps the service and a count of 2 passes it on, but a let changes
    // neither score nor service even at 2. Game point is announced at 10:8 and not at 10:9. From
    // 10:10 the service changes whatever the count: the deuce row has 1 and the advantage row 0.
    const PointCase cases[] = {
        {"a point", 3, 2, 1, "OUT", Turn::Opp_turn, {"4:2"}, 4, 2, true},
        {"two serves", 3, 2, 2, "OUT", Turn::Player_turn, {"3:3", "service change"}, 3, 3, false},
        {"let", 3, 2, 1, "LET", Turn::Player_turn, {"let"}, 3, 2, true},
        {"let after two", 3, 2, 2, "LET", Turn::Opp_turn, {"let"}, 3, 2, true},
        {"game point", 9, 8, 1, "OUT", Turn::Opp_turn, {"10:8", "game point you"}, 10, 8, true},
        {"game point opp",
         8,
         9,
         1,
         "OUT",
         Turn::Player_turn,
         {"8:10", "game point opp"},
         8,
         10,
         true},
        {"no game point at 10:9", 9, 9, 1, "OUT", Turn::Opp_turn, {"10:9"}, 10, 9, true},
        {"deuce", 9, 10, 1, "OUT", Turn::Opp_turn, {"10:10", "service change"}, 10, 10, false},
        {"advantage", 10, 10, 0, "OUT", Turn::Opp_turn, {"11:10", "service change"}, 11, 10, false},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 5));
        // The rows share one rig, and a row such as "two serves" leaves the service with the
        // robot. It is given back to the local player here so that each row starts alike.
        rig.gs().curInningInfo.isMyService = true;
        Constant::service_turn = Turn::Player_turn;
        SetScore(c.user, c.opp);
        Constant::service_count = c.serves;
        const std::size_t before = ps.shownTexts().size();
        EndPoint(c.text, c.loser);
        ASSERT_TRUE(NextRally());
        EXPECT_EQ(TextsSince(before), c.texts);
        EXPECT_EQ(rig.gs().gameInfo.UserScore, c.userAfter);
        EXPECT_EQ(rig.gs().gameInfo.OppScore, c.oppAfter);
        EXPECT_EQ(rig.gs().curInningInfo.isMyService, c.localServesNext);
        EXPECT_EQ(Constant::service_turn, c.localServesNext ? Turn::Player_turn : Turn::Opp_turn);
        // The side of the ball shows who serves: x 5.5 is the local end, -5.5 the robot's.
        EXPECT_EQ(Ball::Inst->position().x, c.localServesNext ? 5.5f : -5.5f);
        // The recorded calls are not cleared between rows, so the count grows and just a lower
        // bound can be checked.
        EXPECT_GE(hooks.Count("UpdateScore"), 1);
    }
}

TEST_F(Controller, AGameEndsAtElevenWithTwoClearAndTheOtherServesFirstNext) {
    ASSERT_TRUE(rig.RunUntil([] { return Constant::is_Robot; }, 5));  // after "GAME START"
    SetScore(10, 9);
    Constant::service_count = 1;
    const std::size_t before = ps.shownTexts().size();
    EndPoint("OUT", Turn::Opp_turn);
    ASSERT_TRUE(NextRally());
    EXPECT_EQ(TextsSince(before), Texts{"11:9"});  // the final points, then no game point
    const GameInfo& info = rig.gs().gameInfo;
    EXPECT_EQ(info.UserFinalPoint, 1);
    EXPECT_EQ(info.OppFinalPoint, 0);
    EXPECT_EQ(info.UserScore, 0);
    EXPECT_EQ(info.OppScore, 0);
    // The finished game's points stay readable in u_score and o_score after gameInfo has gone back
    // to 0:0 for the next game.
    EXPECT_EQ(Constant::u_score, 11);
    EXPECT_EQ(Constant::o_score, 9);
    EXPECT_EQ(Constant::service_count, 0);
    // The local player served first in this game: the robot serves first in the next.
    EXPECT_FALSE(rig.gs().curInningInfo.isMyService);
    EXPECT_EQ(Ball::Inst->position().x, -5.5f);
    EXPECT_FALSE(Constant::game_stop);
}

TEST_F(Controller, TheMatchEndsWhenOneSideHasTheGamesAndTheResultTakesOver) {
    ASSERT_TRUE(rig.RunUntil([] { return Constant::is_Robot; }, 5));
    // The opponent already has one game of three, noted in both places that hold it. The point
    // lost at 4:10 makes 4:11, which is the second game and decides the match.
    rig.gs().gameInfo.OppFinalPoint = Constant::oppwin_set = 1;
    SetScore(4, 10);
    EndPoint("OUT", Turn::Player_turn);
    ASSERT_TRUE(NextRally());
    EXPECT_TRUE(Constant::game_stop);
    EXPECT_FALSE(Constant::win_loss);
    EXPECT_EQ(rig.gs().gameInfo.OppFinalPoint, 2);
    EXPECT_EQ(hooks.Count("OnCheckFinalStatus"), 1);
    // The next rally is set up, but its ball no longer acts.
    rig.Run(5);
    ASSERT_NE(Ball::Inst, nullptr);
    EXPECT_TRUE(Ball::Inst->BallBody()->isKinematic());
    EXPECT_EQ(rig.gs().gameInfo.OppFinalPoint, 2);
    EXPECT_EQ(hooks.Count("OnCheckFinalStatus"), 1);
}

TEST_F(Controller, TheBackKeyOpensThePauseScreenUnlessItIsOpen) {
    engine::Input::InjectBack();
    rig.clock().Frame();
    EXPECT_EQ(hooks.Count("OnOpenPauseScreen"), 1);
    // The test sets the flag itself to stand for an open pause screen; the second key press must
    // then leave the count at 1.
    MatchHooks::Pause_flag = true;
    engine::Input::InjectBack();
    rig.clock().Frame();
    EXPECT_EQ(hooks.Count("OnOpenPauseScreen"), 1);
}

TEST_F(Controller, CentreTextsAppearLetterByLetterAndShrinkAway) {
    engine::graph::Node& text = rig.objects().gameText();
    engine::StartRoutine(ps, ps.ShowTheGameText("service change"));
    EXPECT_EQ(text.text()->text, "service change");
    EXPECT_EQ(text.localScale(), Vec3::one());
    // About 5 letters in 0.2 s is some 0.04 s a letter, so the 14 characters of "service change"
    // take about 0.56 s and are complete at the 0.7 s check. The text is still full size at 1 s
    // and gone at 1.6 s.
    rig.Run(0.2f, 0.01f);
    EXPECT_NEAR(text.text()->visibleCharacters, 5, 1);
    rig.Run(0.5f, 0.01f);
    EXPECT_EQ(text.text()->visibleCharacters, 14);
    rig.Run(0.3f, 0.01f);
    EXPECT_EQ(text.localScale(), Vec3::one());  // still held
    rig.Run(0.6f, 0.01f);
    EXPECT_EQ(text.localScale(), Vec3::zero());
}

TEST_F(Controller, AppearanceOfTableAndRackets) {
    ps.SelectTable(3);
    // Table numbers start at 1 and the models at index 0, so table 3 is index 2. An unknown number
    // such as 9 falls back to the first table and logs a message.
    for (int i = 0; i < MatchScene::kTableModels; ++i)
        EXPECT_EQ(rig.objects().TABLE()[i]->activeSelf(), i == 2);
    engine::log::Capture capture;
    ps.SelectTable(9);
    EXPECT_TRUE(rig.objects().TABLE()[0]->activeSelf());
    EXPECT_TRUE(capture.Contains("no table 9"));
    ps.ChangeBatColor1("#00ff00");
    EXPECT_EQ(ps.Current_user->material().color, (engine::Color{0, 1, 0, 1}));
    EXPECT_EQ(ps.Opp_user->material().color, (engine::Color{0, 1, 0, 1}));  // offline: the same
    // Online the opponent's racket takes its colour from oppbatcolor, and the argument colours the
    // local racket alone.
    rig.gs().gameMode = GameMode::Online;
    rig.gs().oppbatcolor = "#0000ff";
    ps.ChangeBatColor1("#00ff00");
    EXPECT_EQ(ps.Opp_user->material().color, (engine::Color{0, 0, 1, 1}));
}

TEST_F(Controller, TheShotClockRunsDownAndFreesTheTurnNearItsEnd) {
    Constant::time_start_stop = true;
    ps.StartTimerFillImg(10, true);
    EXPECT_TRUE(ps.clock.TimerObj);
    EXPECT_TRUE(ps.clock.secondRingWhite);
    EXPECT_FALSE(ps.clock.waitTextShown);
    rig.Run(5);
    // Half of the ten seconds is gone, so the ring stands at 0.5 and the text, padded to two
    // digits, at "05".
    EXPECT_NEAR(ps.clock.Filledimg1, 0.5f, 0.01f);
    EXPECT_EQ(ps.clock.time_txt, "05");
    EXPECT_TRUE(Constant::time_start_stop);
    // This makes 9.2 s of 10: the flag is cleared before the clock itself has run out.
    rig.Run(4.2f);
    EXPECT_FALSE(Constant::time_start_stop);
    ps.StopTimer();
    EXPECT_FALSE(ps.clock.TimerObj);
    EXPECT_TRUE(ps.clock.waitTextShown);
    EXPECT_EQ(ps.clock.Filledimg1, 0);
    engine::log::Capture capture;
    ps.StartTimerFillImg(0, false);
    EXPECT_FALSE(ps.clock.TimerObj);
    EXPECT_TRUE(capture.Contains("not a shot clock"));
}

}  // namespace
