// The match controller online: the go-ahead of the server, the start
// positions, the point reports and the server's answer.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "match_recorders.h"
#include "match_rig.h"

namespace {

using engine::Json;
using match_test::MatchRig;
using match_test::Recorders;
using match_test::RigOptions;
using Texts = std::vector<std::string>;

// Here the controller plays online against recorded hooks: its reports become short strings such
// as "SLR them me OUT", which the tests count or compare. PlayingStart begins the match,
// time_start_stop stands for the server's go-ahead, and SLR_Response brings the server's answer,
// which sets the score and starts the next rally.
class Online : public ::testing::Test {
  protected:
    void SetUp() override {
        Constant::_isLive = true;
        Constant::First_Service = true;
    }
    // The hooks are built before the rig so that calls made while the scene starts are recorded
    // too.
    Recorders hooks;
    MatchRig rig{RigOptions{.games = 3, .mode = GameMode::Online}};
    PlayingScript& ps = rig.controller();
};

TEST_F(Online, NothingStartsBeforeTheOverviewAndTheServersGoAhead) {
    rig.Run(2);
    EXPECT_EQ(Ball::Inst, nullptr);
    ps.PlayingStart();
    EXPECT_EQ(hooks.Count("CLR up op"), 1);  // we serve against a human: our start positions
    // Waiting alone must not start play, so the three seconds pass with the flag still unset. Once
    // it is set, 0.1 s is enough for both the text and Game_start.
    rig.Run(3);
    EXPECT_TRUE(ps.shownTexts().empty());  // "GAME START" waits for the shot clock
    EXPECT_FALSE(Constant::Game_start);
    Constant::time_start_stop = true;
    rig.Run(0.1f);
    EXPECT_EQ(ps.shownTexts(), Texts{"GAME START"});
    EXPECT_TRUE(Constant::Game_start);
    EXPECT_TRUE(rig.objects().stadium()[1]->activeSelf());
    EXPECT_FALSE(Constant::is_Robot);
}

TEST_F(Online, TheServingPhoneSaysTheRallyIsSetUp) {
    struct Case {
        bool robot, localServes;
        int sent;
    };
    // Against the computer player this phone serves for both sides.
    for (Case c :
         {Case{false, true, 1}, Case{false, false, 0}, Case{true, true, 1}, Case{true, false, 1}}) {
        // Cleared for each row, so that the count below belongs to this set-up alone. Against a
        // human the positions go out only when we serve; against the computer player they go out
        // either way.
        hooks.calls.clear();
        Constant::is_Robot = c.robot;
        Constant::First_Service = c.localServes;
        ps.SetTheTurnOfService();
        EXPECT_EQ(hooks.Count("CLR up op"), c.sent) << c.robot << " " << c.localServes;
    }
}

// One row gives the kind of opponent, who lost and how, and the one report that may go out.
struct ReportCase {
    bool robot;
    Turn loser;
    const char* text;
    const char* sent;  // "" for nothing
};

TEST_F(Online, ThePhoneOfTheLoserReportsThePoint) {
    // In a point report the winner's id comes first and the loser's second. Against a human we
    // stay silent when the opponent loses, while against the computer player this phone reports
    // both outcomes.
    const ReportCase cases[] = {
        {false, Turn::Player_turn, "OUT", "SLR them me OUT"},
        {false, Turn::Opp_turn, "OUT", ""},
        {false, Turn::Player_turn, "LET", "LET them me"},
        {true, Turn::Opp_turn, "OUT", "SLR me them OUT"},
        {true, Turn::Player_turn, "OUT", "SLR them me OUT"},
    };
    for (const ReportCase& c : cases) {
        hooks.calls.clear();
        Constant::is_Robot = c.robot;
        Constant::Out_player = c.loser;
        // who_out has to agree with Out_player: it is true when the local player lost the point.
        Constant::who_out = c.loser == Turn::Player_turn;
        ps.Score(c.text);
        // The whole list is compared, so a second report would fail the test as well as a wrong
        // one.
        EXPECT_EQ(hooks.calls, c.sent[0] ? Texts{c.sent} : Texts{}) << c.text << " " << c.robot;
    }
    EXPECT_EQ(Constant::player_score + Constant::opp_score, 0);  // the server keeps the score
}

// The answer is written from the opponent's side: "ID" is them, so the user_1 and u_ fields are
// theirs. One score is a string and the other a number, and both forms must be read.
Json Answer() {
    return Json{{"en", "SLRR"},
                {"ID", "them"},
                {"user_1_win", 1},
                {"u_score", "7"},
                {"user_2_win", 0},
                {"o_score", 5},
                {"data1", {{"text", "OUT"}, {"net", false}}},
                {"service", "me"},
                {"side", "them"},
                {"tr", 3},
                {"service_flag", true},
                {"set_completed", 0}};
}

TEST_F(Online, TheServersAnswerSetsTheScoreAndStartsTheNextRally) {
    ps.PlayingStart();
    Constant::time_start_stop = true;
    rig.Run(2.5f);
    // Noted after the opening text, so that "GAME START" is not among the texts compared later.
    const std::size_t before = ps.shownTexts().size();
    const int rallies = ps.ralliesStarted();
    ps.SLR_Response(Answer());
    const GameInfo& info = rig.gs().gameInfo;
    EXPECT_EQ(info.UserScore, 5);  // "ID" is the opponent: the roles swap
    EXPECT_EQ(info.OppScore, 7);
    EXPECT_EQ(info.UserFinalPoint, 0);
    // user_1_win goes the same way as the score: the one game won belongs to the opponent.
    EXPECT_EQ(info.OppFinalPoint, 1);
    EXPECT_TRUE(Constant::who_out);
    EXPECT_TRUE(Constant::First_Service);
    EXPECT_FALSE(Constant::Serviceside);
    EXPECT_TRUE(Constant::Change_Service);
    EXPECT_EQ(Constant::timetext, "OUT");
    ASSERT_TRUE(rig.RunUntil([&] { return ps.ralliesStarted() > rallies; }, 20));
    EXPECT_EQ(Texts(ps.shownTexts().begin() + before, ps.shownTexts().end()),
              (Texts{"5:7", "service change"}));
    // The flag has done its work once "service change" has been shown, and it must be down again
    // or the next rally would announce another change.
    EXPECT_FALSE(Constant::Change_Service);
}

TEST_F(Online, AnAnswerMissingAFieldIsAppliedUpToItAndStartsNothing) {
    ps.PlayingStart();
    Constant::time_start_stop = true;
    rig.Run(2.5f);
    const std::size_t before = ps.shownTexts().size();
    Json m = Answer();
    // The fields are applied in order: "service" comes before the gap and still takes effect,
    // while "service_flag" comes after it and does not.
    m.erase("side");
    engine::log::Capture capture;
    ps.SLR_Response(m);
    EXPECT_TRUE(Constant::First_Service);
    EXPECT_EQ(rig.gs().gameInfo.Gameset, 3);  // unchanged: "tr" comes after "side"
    EXPECT_FALSE(Constant::Change_Service);
    // Five seconds would be enough for the texts of a next rally; none appear, so the answer
    // started nothing.
    rig.Run(5);
    EXPECT_EQ(ps.shownTexts().size(), before);
    EXPECT_TRUE(capture.Contains("side"));
}

// A rejoined match starts by itself (no overview) from the score the server kept.
TEST(OnlineRejoin, StartsFromTheKeptScoreWithoutGameStartAndWaitsForTheServersClock) {
    for (bool localServes : {true, false}) {
        SCOPED_TRACE(localServes ? "we serve" : "they serve");
        Recorders hooks;
        // The scene is not built yet, because the controller reads the rejoin flag and the kept
        // score while it starts. They have to be in place before Build().
        MatchRig rig{RigOptions{.games = 3, .mode = GameMode::Online, .build = false}};
        Constant::_isLive = true;
        Constant::re_Join = true;
        Constant::First_Service = localServes;
        GameInfo& info = rig.gs().gameInfo;
        info.UserScore = 7;
        info.OppScore = 9;
        info.UserFinalPoint = 1;
        rig.Build();
        PlayingScript& ps = rig.controller();
        // The score display is refreshed during the build, so the kept 7:9 is up before play goes
        // on.
        EXPECT_EQ(hooks.Count("UpdateScore"), 1);
        EXPECT_EQ(hooks.Count("CLR up op"), localServes ? 1 : 0);
        rig.Run(3);
        EXPECT_FALSE(Constant::Game_start);  // the server's clock has not started
        Constant::time_start_stop = true;
        ASSERT_TRUE(rig.RunUntil([] { return Constant::Game_start; }, 3));
        // The rally is under way without any text, unlike a fresh match, which opens with "GAME
        // START".
        EXPECT_TRUE(ps.shownTexts().empty());
        EXPECT_EQ(Constant::service_turn, localServes ? Turn::Player_turn : Turn::Opp_turn);
        EXPECT_EQ(info.UserScore, 7);
        EXPECT_EQ(info.OppScore, 9);
        EXPECT_EQ(info.UserFinalPoint, 1);
    }
}

}  // namespace
