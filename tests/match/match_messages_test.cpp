// The in-match messages of an online match: the reports' wire form, the
// server's shot clock and the once-per-rally rule for its decisions.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Json.h"
#include "match/SocketSenderReceiver.h"
#include "match_rig.h"
#include "net/SocketEventReceiver.h"
#include "ui/ServerRequests.h"

namespace {

using engine::Json;
using engine::Vec3;
using match_test::MatchRig;
using match_test::RigOptions;
using Texts = std::vector<std::string>;

// These tests stand in for the server: they push JSON envelopes into SocketSenderReceiver and read
// the outgoing reports back from the ServerRequests recorder. StartRally brings the match to a
// point that can be decided, and Decision builds the server's answer. The controller's
// pointPending() is the gate between them: a decision closes it, and the next rally opens it
// again.
class MatchMessages : public ::testing::Test {
  protected:
    void SetUp() override {
        // SetUp runs after the members are built, so the match counts as live only once the scene
        // exists. Nothing is lost by that, as play waits for PlayingStart.
        Constant::_isLive = true;
        ServerRequests::StartRecording();
    }
    void TearDown() override { ServerRequests::StopRecording(); }

    std::vector<Json> Sent() const { return ServerRequests::recorded(); }
    static void Push(const Json& envelope) { SocketSenderReceiver::socketResponseData(envelope); }
    // A rally set up and under way on this phone.
    void StartRally() {
        ps.PlayingStart();
        // Set by hand here, this is the go-ahead that a TIME_START push gives. The 2.5 s that
        // follow take the match past its opening text.
        Constant::time_start_stop = true;
        rig.Run(2.5f);
        ASSERT_TRUE(ps.pointPending());
    }
    // "ID" is the local player here, so u_score is our score and o_score the opponent's. No game
    // is won and the service stays with us, which leaves the score as the one thing that differs
    // between two decisions.
    static Json Decision(int uScore, int oScore) {
        return Json{{"en", "SLRR"},
                    {"ID", "me"},
                    {"user_1_win", 0},
                    {"u_score", uScore},
                    {"user_2_win", 0},
                    {"o_score", oScore},
                    {"data1", {{"text", "OUT"}}},
                    {"service", "me"},
                    {"side", "me"},
                    {"tr", 1},
                    {"service_flag", false},
                    {"set_completed", 0}};
    }

    // The order matters: ps refers into the rig and must come after it, and messages comes last so
    // that it is destroyed before the controller.
    MatchRig rig{RigOptions{.games = 1, .mode = GameMode::Online}};
    PlayingScript& ps = rig.controller();
    SocketSenderReceiver messages;
};

// ---- reports ------------------------------------------------------------------------

TEST_F(MatchMessages, StrokesTravelWithOneDecimalVectorsAndTheCommonFieldsLast) {
    // The numbers are picked to show the rounding: 7.54 becomes 7.5, -0.06 becomes -0.1, 7.26
    // becomes 7.3 and 0.55 becomes 0.6.
    StrokeReport s;
    s.hit = true;
    s.vel = {7.54f, 2.1f, -0.06f};
    s.pos = {7.5f, 2.1f, 0};
    s.rps = {7.26f, 2.44f, 0.1f};
    s.spd = 9.5f;
    s.drag = 0.25f;
    s.target = {-4, 1.4f, 0.55f};
    s.FSS = true;
    s.UID = "me";
    s.OID = "them";
    struct Case {
        StrokeReport::Kind kind;
        const char* flag;  // the field that marks the kind, "" for none
    };
    // The same report goes out three times with a different kind. Its target and FSS are set
    // throughout, so when the plain stroke carries no target, that is due to its kind and not to
    // an unset field.
    for (Case c : {Case{StrokeReport::Kind::Plain, ""}, Case{StrokeReport::Kind::Serve, "FS"},
                   Case{StrokeReport::Kind::RobotReturn, "CLR"}}) {
        // Starting again empties the recorder, so the single report expected below is the one from
        // this pass.
        ServerRequests::StartRecording();
        s.kind = c.kind;
        messages.SendStroke(s);
        const std::vector<Json> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        const Json& e = sent[0];
        // "CLR" has two uses: it is the event name of every stroke here, and inside the data it is
        // the field that marks a robot's return.
        EXPECT_EQ(e["en"], "CLR");
        const Json& d = e["data"];
        EXPECT_EQ(d["vel"], "(7.5, 2.1, -0.1)");
        EXPECT_EQ(d["rps"], "(7.3, 2.4, 0.1)");
        EXPECT_EQ(d["pos"], "(7.5, 2.1, 0.0)");
        EXPECT_TRUE(d["spd"].is_number());
        EXPECT_TRUE(d["drag"].is_number());
        EXPECT_EQ(d["hit"], true);
        EXPECT_EQ(d["swing"], false);
        EXPECT_EQ(d["UID"], "me");
        EXPECT_EQ(d["OID"], "them");
        EXPECT_EQ(d["is_robot"], false);
        if (c.flag[0]) {
            EXPECT_EQ(d[c.flag], true);
            EXPECT_EQ(d["target"], "(-4.0, 1.4, 0.6)");
            EXPECT_EQ(d["FSS"], true);
        } else {
            // Tested by presence on the other phone: never sent as false.
            EXPECT_FALSE(d.contains("FS") || d.contains("CLR") || d.contains("target"));
        }
    }
}

TEST_F(MatchMessages, ReportsSayWhetherThePhonePlaysForTheComputerPlayer) {
    Constant::is_Robot = true;
    messages.SendServeStart("them", "me");
    messages.SendStartPositions({7.5f, 2.1f, 0}, {-7.5f, 2.1f, 0.25f});
    messages.SendLet("me", "them");
    messages.SendPoint("them", "me", "OUT", true);
    // is_Robot stays true, so the false in the last report comes from the match no longer being
    // live.
    Constant::_isLive = false;  // never offline; and a report made so is no robot's
    messages.SendLet("me", "them");
    const std::vector<Json> sent = Sent();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0],
              (Json{{"en", "FT"},
                    {"data", {{"FT", true}, {"UID", "them"}, {"OID", "me"}, {"is_robot", true}}}}));
    EXPECT_EQ(sent[1]["en"], "CLR");
    // 0.25 is exactly halfway between two decimals, and the expected 0.3 shows that it is rounded
    // up, where printf would usually give 0.2.
    EXPECT_EQ(sent[1]["data"], (Json{{"up", "(7.5, 2.1, 0.0)"},
                                     {"op", "(-7.5, 2.1, 0.3)"},
                                     {"UID", "me"},
                                     {"OID", "them"},
                                     {"is_robot", true}}));
    EXPECT_EQ(sent[2]["en"], "LET");
    EXPECT_EQ(sent[2]["data"].size(), 3u);
    EXPECT_EQ(sent[3]["en"], "SLR");
    EXPECT_EQ(sent[3]["data"]["data1"], (Json{{"text", "OUT"}, {"net", true}}));
    EXPECT_EQ(sent[3]["data"]["UID"], "them");
    EXPECT_EQ(sent[4]["data"]["is_robot"], false);
}

TEST_F(MatchMessages, TheInMatchPushesAreTakenWhileTheMatchLives) {
    const char* codes[] = {"TIME_START", "TIME_STOP", "TIME_OUT", "CLR", "SLRR", "LETR", "FTR"};
    // The dispatcher has to exist before the receiver in the block below, because a receiver takes
    // its codes when it is constructed. The block then ends that receiver's life, which must free
    // the codes again.
    auto receiver = std::make_unique<SocketEventReceiver>();
    {
        SocketSenderReceiver inScene;
        // The newer receiver takes over as reporter from the fixture's own. When it goes, the
        // reporter becomes null and is not handed back.
        EXPECT_EQ(MatchHooks::reporter, &inScene);
        for (const char* code : codes) EXPECT_TRUE(receiver->HasOwner(code)) << code;
    }
    EXPECT_EQ(MatchHooks::reporter, nullptr);
    // Only the fixture's one (made before the dispatcher) is left: none.
    for (const char* code : codes) EXPECT_FALSE(receiver->HasOwner(code)) << code;
}

// ---- the shot clock ---------------------------------------------------------------------

TEST_F(MatchMessages, TheServersClockShowsWhoseTurnItIs) {
    // Time is slowed first to show that TIME_START puts the scale back to 1, as otherwise the
    // countdown would not keep the server's pace.
    engine::Time::setTimeScale(0.5f);
    Push(Json{{"en", "TIME_START"}, {"UID", "me"}, {"st", 10}});
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
    EXPECT_TRUE(Constant::time_start_stop);
    EXPECT_TRUE(ps.clock.TimerObj);
    EXPECT_FALSE(ps.clock.secondRingWhite);  // ours: yellow
    rig.Run(4);
    EXPECT_EQ(ps.clock.time_txt, "06");
    // The length may also arrive as a string. This clock replaces the running one, so a second
    // later it reads 8 - 1 = 7 and not what was left of the first.
    Push(Json{{"en", "TIME_START"}, {"UID", "them"}, {"st", "8"}});
    EXPECT_TRUE(ps.clock.secondRingWhite);  // the opponent's: white
    rig.Run(1);
    EXPECT_EQ(ps.clock.time_txt, "07");
    for (const char* code : {"TIME_STOP", "TIME_OUT"}) {
        // The clock is started anew in each pass, because the code tried before has already
        // stopped it.
        Push(Json{{"en", "TIME_START"}, {"UID", "them"}, {"st", 8}});
        Push(Json{{"en", code}});
        EXPECT_FALSE(ps.clock.TimerObj) << code;
        EXPECT_TRUE(ps.clock.waitTextShown) << code;
        EXPECT_FALSE(Constant::time_start_stop) << code;
    }
}

TEST_F(MatchMessages, AClockOfNoLengthGoesAheadWithoutCounting) {
    for (const Json& st : {Json(0), Json(-3), Json("0"), Json("x")}) {
        // A proper clock runs first, so that the test can see it stopped by the one of no length.
        Push(Json{{"en", "TIME_START"}, {"UID", "me"}, {"st", 10}});
        Push(Json{{"en", "TIME_START"}, {"UID", "me"}, {"st", st}});
        EXPECT_TRUE(Constant::time_start_stop) << st;  // the rally still goes ahead
        EXPECT_FALSE(ps.clock.TimerObj) << st;         // the old clock stopped, no new one
        // Running on for a moment shows that nothing left over from the old clock switches the
        // timer back on.
        rig.Run(0.5f);
        EXPECT_FALSE(ps.clock.TimerObj) << st;
    }
    Push(Json{{"en", "TIME_START"}, {"UID", "me"}});  // no "st": likewise
    EXPECT_FALSE(ps.clock.TimerObj);
}

// ---- the server's decisions ------------------------------------------------------------------

TEST_F(MatchMessages, ADecisionIsTakenOncePerRally) {
    StartRally();
    const int rallies = ps.ralliesStarted();
    Push(Decision(1, 0));
    EXPECT_FALSE(ps.pointPending());
    // The repeat carries a different score, 5:5, so applying it by mistake would show up in the
    // checks below.
    Push(Decision(5, 5));  // a repeat for the same rally
    Push(Json{{"en", "LETR"}});
    EXPECT_EQ(rig.gs().gameInfo.UserScore, 1);
    EXPECT_EQ(rig.gs().gameInfo.OppScore, 0);
    ASSERT_TRUE(rig.RunUntil([&] { return ps.ralliesStarted() > rallies; }, 20));
    // The extra seconds give a wrongly started second rally time to appear.
    rig.Run(5);
    EXPECT_EQ(ps.ralliesStarted(), rallies + 1);  // one next rally, not two
    EXPECT_EQ(ps.shownTexts().back(), "1:0");
    EXPECT_TRUE(ps.pointPending());  // the next rally's point
}

TEST_F(MatchMessages, TheNextRallysDecisionWaitsWhileThisPhoneIsStillBetweenRallies) {
    // This phone is slow: the server has played its next rally (the clock
    // ran out) while the last point's texts are still shown here.
    StartRally();
    const int rallies = ps.ralliesStarted();
    Push(Decision(1, 0));
    // Half a second is too short for the texts of the last point to end, so the next rally does
    // not exist yet when the pushes below arrive.
    rig.Run(0.5f);
    Push(Json{{"en", "TIME_START"}, {"UID", "them"}, {"st", 10}});
    Push(Json{{"en", "TIME_OUT"}});
    // One decision can be kept for the coming rally. The score stays 1:0 until that rally's ball
    // is made, then becomes 2:0 at once and the point is closed.
    Push(Decision(2, 0));
    EXPECT_EQ(rig.gs().gameInfo.UserScore, 1);  // kept, not applied yet
    Push(Decision(2, 0));                       // a repeat of it: dropped
    ASSERT_TRUE(rig.RunUntil([&] { return ps.ralliesStarted() > rallies; }, 20));
    EXPECT_EQ(rig.gs().gameInfo.UserScore, 2);  // applied once that rally's ball exists
    EXPECT_FALSE(ps.pointPending());
    // The rally that was decided on arrival leads to another one as usual. Two decisions make two
    // further rallies, which is why the count below must be exactly rallies + 2.
    ASSERT_TRUE(rig.RunUntil([&] { return ps.ralliesStarted() > rallies + 1; }, 20));
    rig.Run(5);
    EXPECT_EQ(ps.ralliesStarted(), rallies + 2);
    EXPECT_TRUE(ps.pointPending());
    EXPECT_EQ(rig.gs().gameInfo.UserScore, 2);
    const Texts& shown = ps.shownTexts();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "1:0"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "2:0"), 1);
}

// With no rally started there is no point to decide and none to wait for, so these pushes are
// dropped and not kept as in the test above.
TEST_F(MatchMessages, ALetOrAPointBeforeAnyRallyIsDropped) {
    Push(Json{{"en", "LETR"}});
    Push(Decision(3, 0));
    rig.Run(5);
    EXPECT_EQ(rig.gs().gameInfo.UserScore, 0);
    EXPECT_TRUE(ps.shownTexts().empty());
    EXPECT_EQ(Ball::Inst, nullptr);
}

TEST_F(MatchMessages, AnAcceptedLetReplaysTheRallyWithoutAScore) {
    StartRally();
    const int rallies = ps.ralliesStarted();
    Push(Json{{"en", "LETR"}});
    // The second let finds the point already closed, so "LET" is shown once and one rally follows,
    // not two.
    Push(Json{{"en", "LETR"}});
    ASSERT_TRUE(rig.RunUntil([&] { return ps.ralliesStarted() > rallies; }, 20));
    rig.Run(5);
    EXPECT_EQ(ps.ralliesStarted(), rallies + 1);
    EXPECT_EQ(std::count(ps.shownTexts().begin(), ps.shownTexts().end(), "LET"), 1);
    EXPECT_EQ(rig.gs().gameInfo.UserScore + rig.gs().gameInfo.OppScore, 0);
}

TEST_F(MatchMessages, AfterTheDecisionTheLocalBallReportsNothingMore) {
    StartRally();
    Push(Decision(0, 1));
    // The recorder is emptied so that reports sent while the rally was being set up do not count.
    ServerRequests::StartRecording();
    // A point lost by the local player is one this phone would normally report, so the silence
    // below comes from the decision already taken.
    Constant::Out_player = Turn::Player_turn;  // the ball still lands on our side
    ASSERT_NE(Ball::Inst, nullptr);
    Ball::Inst->DestroyBall("OUT");
    EXPECT_TRUE(Sent().empty());
}

}  // namespace
