// The referee of one match, driven by reports as the phones send them: the
// score kept by the game's rules and read back by each phone from its own
// side, each rally decided once, the sender's lost point against a human
// whatever ids the report names, the computer player's points named by the
// report, lets, shot-clock time-outs and the result the bank settles.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/MatchReferee.h"
#include "server/MatchResultEnvelope.h"

namespace {

using engine::Json;
using server::MatchReferee;
using server::MatchTerms;
using server::RefereeAnswer;

const std::string kAnn = "101";
const std::string kBen = "202";
const std::string kRobot = "robot-7";

MatchTerms Human(int games = 3, const std::string& firstServer = kAnn, std::int64_t stake = 50) {
    return {kAnn, kBen, false, firstServer, games, stake};
}

MatchTerms AgainstComputer(int games = 1) {
    return {kAnn, kRobot, true, kRobot, games, 20};
}

MatchReferee Make(const MatchTerms& terms) {
    std::string why;
    std::optional<MatchReferee> referee = MatchReferee::Create(terms, why);
    if (!referee) ADD_FAILURE() << why;
    return *std::move(referee);
}

// The "data" of an "SLR" as a phone sends it.
Json Slr(const std::string& uid, const std::string& oid, const Json& text = "OUT") {
    return {{"data1", {{"text", text}, {"net", false}}},
            {"UID", uid},
            {"OID", oid},
            {"is_robot", false}};
}

const std::string& OtherOf(const std::string& player) {
    return player == kAnn ? kBen : kAnn;
}

// An "SLRR" as the phone of `me` reads it: "ID" names the point's winner and
// "user_1_win"/"u_score" are that player's, so the roles swap when it is not me.
struct PhoneView {
    int myGames = 0, myPoints = 0, theirGames = 0, theirPoints = 0;
    bool iLost = false, iServeNext = false, gameCompleted = false, serviceChange = false;
    std::string text;
};

PhoneView Read(const Json& slrr, const std::string& me) {
    PhoneView v;
    EXPECT_EQ(engine::json::ReadText(slrr, "en"), "SLRR");
    const std::string id = engine::json::ReadText(slrr, "ID").value_or("?");
    const int w1 = engine::json::ReadInt(slrr, "user_1_win").value_or(-1);
    const int s1 = engine::json::ReadInt(slrr, "u_score").value_or(-1);
    const int w2 = engine::json::ReadInt(slrr, "user_2_win").value_or(-1);
    const int s2 = engine::json::ReadInt(slrr, "o_score").value_or(-1);
    v.iLost = id != me;
    if (id == me) {
        v.myGames = w1, v.myPoints = s1, v.theirGames = w2, v.theirPoints = s2;
    } else {
        v.myGames = w2, v.myPoints = s2, v.theirGames = w1, v.theirPoints = s1;
    }
    v.text = engine::json::ReadText(slrr.value("data1", Json::object()), "text").value_or("?");
    v.iServeNext = engine::json::ReadText(slrr, "service") == me;
    v.serviceChange = engine::json::ReadBool(slrr, "service_flag").value_or(false);
    v.gameCompleted = engine::json::ReadInt(slrr, "set_completed") == 1;
    return v;
}

std::string Score(const PhoneView& v) {
    return std::to_string(v.myGames) + "/" + std::to_string(v.myPoints) + ":" +
           std::to_string(v.theirPoints) + "/" + std::to_string(v.theirGames);
}

// One rally against a human: the due server's serve, then the loser's report,
// naming the winner first as a phone does.
RefereeAnswer Rally(MatchReferee& referee, const std::string& winner) {
    EXPECT_TRUE(referee.ServeStruck(referee.NextServer()));
    return referee.ReportPoint(OtherOf(winner), Slr(winner, OtherOf(winner)));
}

// Rallies written as 'A' (Ann wins) and 'B' (Ben wins); the answers' envelopes.
std::vector<Json> Play(MatchReferee& referee, const std::string& rallies) {
    std::vector<Json> answers;
    for (char r : rallies) {
        RefereeAnswer answer = Rally(referee, r == 'A' ? kAnn : kBen);
        EXPECT_TRUE(answer.decided()) << answer.refused;
        if (answer.decided()) answers.push_back(answer.toBoth.front());
    }
    return answers;
}

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

TEST(MatchReferee, ThePointAnswerCarriesEveryFieldForBothPhones) {
    MatchReferee referee = Make(Human(3, kAnn));
    RefereeAnswer answer = Rally(referee, kBen);
    ASSERT_EQ(answer.toBoth.size(), 1u);
    const Json expected = {
        {"en", "SLRR"},      {"data", Json::object()}, {"ID", kBen},   {"user_1_win", 0},
        {"u_score", 1},      {"user_2_win", 0},        {"o_score", 0}, {"data1", {{"text", "OUT"}}},
        {"service", kAnn},   {"side", kAnn},           {"tr", 3},      {"service_flag", false},
        {"set_completed", 0}};
    EXPECT_EQ(answer.toBoth.front(), expected);
    EXPECT_FALSE(answer.outcome);
}

TEST(MatchReferee, BothPhonesReadTheSameScoreFromTheirOwnSide) {
    MatchReferee referee = Make(Human(3, kAnn));
    struct Step {
        std::string rallies;
        std::string annSees;  // games/points:points/games, after the last rally
        bool completed;
    };
    const std::vector<Step> steps = {
        {"A", "0/1:0/0", false},
        {"BB", "0/1:2/0", false},
        {Repeat("AB", 8), "0/9:10/0", false},
        {"AA", "0/11:10/0", false},
        {"A", "1/12:10/0", true},  // the game's final points, then 0:0
        {"B", "1/0:1/0", false},
        {Repeat("B", 10), "1/0:11/1", true},
    };
    for (const Step& step : steps) {
        std::vector<Json> answers = Play(referee, step.rallies);
        ASSERT_FALSE(answers.empty());
        for (size_t i = 0; i + 1 < answers.size(); ++i)
            EXPECT_FALSE(Read(answers[i], kAnn).gameCompleted) << step.rallies;
        const PhoneView ann = Read(answers.back(), kAnn);
        const PhoneView ben = Read(answers.back(), kBen);
        EXPECT_EQ(Score(ann), step.annSees) << step.rallies;
        EXPECT_EQ(ann.myPoints, ben.theirPoints);
        EXPECT_EQ(ann.theirPoints, ben.myPoints);
        EXPECT_EQ(ann.myGames, ben.theirGames);
        EXPECT_EQ(ann.theirGames, ben.myGames);
        EXPECT_NE(ann.iLost, ben.iLost);
        EXPECT_NE(ann.iServeNext, ben.iServeNext);
        EXPECT_EQ(ann.gameCompleted, step.completed) << step.rallies;
        EXPECT_EQ(ben.gameCompleted, step.completed) << step.rallies;
    }
    EXPECT_FALSE(referee.Over());
}

TEST(MatchReferee, TheServiceOnTheWireFollowsTheRules) {
    // Ben serves first: two serves each, every serve from 10-10 (the game goes
    // 11-10, 11-11, 12-11, 13-11); the end of the game hands the first serve of
    // the next to Ann, with no service change announced. "service" is the
    // server of the rally after each answer.
    MatchReferee referee = Make(Human(3, kBen));
    std::string servers, changes;
    for (const Json& slrr : Play(referee, Repeat("AB", 10) + "ABAA" + "A")) {
        const PhoneView ann = Read(slrr, kAnn);
        servers += ann.iServeNext ? 'A' : 'B';
        changes += ann.serviceChange ? '+' : '.';
    }
    EXPECT_EQ(servers,
              "BAABBAABBAABBAABBAAB"
              "ABA"
              "A"
              "A");
    EXPECT_EQ(changes,
              ".+.+.+.+.+.+.+.+.+.+"
              "+++"
              "."
              ".");
    EXPECT_EQ(referee.Score().games, (std::array<int, 2>{1, 0}));
}

TEST(MatchReferee, AgainstAHumanTheReportIsTheSendersLostPoint) {
    // Whatever the report names, Ben reports Ben's lost point.
    const std::vector<Json> reports = {
        Slr(kAnn, kBen),
        Slr(kBen, kAnn),
        Slr("999", "998"),
        Slr("", ""),
        {{"data1", {{"text", "OUT"}}}},
        Slr(kBen, kBen),
    };
    for (const Json& report : reports) {
        MatchReferee referee = Make(Human());
        ASSERT_TRUE(referee.ServeStruck(kAnn));
        RefereeAnswer answer = referee.ReportPoint(kBen, report);
        ASSERT_TRUE(answer.decided()) << report.dump() << ": " << answer.refused;
        const PhoneView ben = Read(answer.toBoth.front(), kBen);
        EXPECT_TRUE(ben.iLost) << report.dump();
        EXPECT_EQ(Score(ben), "0/0:1/0") << report.dump();
    }
}

TEST(MatchReferee, EachRallyIsDecidedOnce) {
    MatchReferee referee = Make(Human());
    // No serve yet: nothing to decide.
    EXPECT_FALSE(referee.ReportPoint(kBen, Slr(kAnn, kBen)).decided());
    EXPECT_FALSE(referee.ReportLet(kAnn).decided());
    EXPECT_FALSE(referee.ServeStruck(kBen));  // Ann serves first
    ASSERT_TRUE(referee.ServeStruck(kAnn));
    EXPECT_FALSE(referee.ServeStruck(kAnn));  // already in play
    EXPECT_EQ(referee.Rally(), 1);

    RefereeAnswer first = referee.ReportPoint(kBen, Slr(kAnn, kBen));
    ASSERT_TRUE(first.decided());
    EXPECT_EQ(referee.Rally(), 2);
    const rules::MatchScore decided = referee.Score();
    // Both phones thought they lost; Ben's report came twice.
    for (const std::string& sender : {kAnn, kBen, kBen}) {
        RefereeAnswer again = referee.ReportPoint(sender, Slr(OtherOf(sender), sender));
        EXPECT_FALSE(again.decided()) << sender;
        EXPECT_FALSE(again.refused.empty());
        EXPECT_FALSE(referee.ReportLet(sender).decided()) << sender;
    }
    EXPECT_EQ(referee.Score(), decided);
    EXPECT_EQ(referee.Rally(), 2);

    // The next serve opens the next rally.
    ASSERT_TRUE(referee.ServeStruck(kAnn));
    EXPECT_TRUE(referee.ReportPoint(kAnn, Slr(kBen, kAnn)).decided());
    EXPECT_EQ(referee.Score().points, (std::array<int, 2>{1, 1}));
}

TEST(MatchReferee, BadReportsAreDroppedAndTheRallyStaysInPlay) {
    const std::vector<Json> reports = {
        Json(),
        Json("OUT"),
        Json::array({1, 2}),
        Json::object(),
        {{"data1", "OUT"}},
        {{"data1", {{"net", true}}}},
        Slr(kAnn, kBen, "LET"),
        Slr(kAnn, kBen, "TIME OUT"),
        Slr(kAnn, kBen, ""),
        Slr(kAnn, kBen, 5),
        Slr(kAnn, kBen, "out"),
    };
    MatchReferee referee = Make(Human());
    ASSERT_TRUE(referee.ServeStruck(kAnn));
    for (const Json& report : reports) {
        RefereeAnswer answer = referee.ReportPoint(kBen, report);
        EXPECT_FALSE(answer.decided()) << report.dump();
        EXPECT_FALSE(answer.refused.empty()) << report.dump();
    }
    // Not a player of this match.
    EXPECT_FALSE(referee.ReportPoint("303", Slr(kAnn, "303")).decided());
    EXPECT_FALSE(referee.ReportLet("303").decided());
    EXPECT_FALSE(referee.ReportPoint("", Slr(kAnn, kBen)).decided());
    EXPECT_EQ(referee.Score().points, (std::array<int, 2>{0, 0}));
    EXPECT_TRUE(referee.RallyInPlay());
    EXPECT_TRUE(referee.ReportPoint(kBen, Slr(kAnn, kBen)).decided());
}

TEST(MatchReferee, ALetIsTheServersToReportAndIsReplayed) {
    MatchReferee referee = Make(Human(3, kAnn));
    Play(referee, "A");  // Ann's second serve comes next
    ASSERT_TRUE(referee.ServeStruck(kAnn));
    EXPECT_FALSE(referee.ReportLet(kBen).decided());  // the receiver cannot call a let
    RefereeAnswer let = referee.ReportLet(kAnn);
    ASSERT_TRUE(let.decided()) << let.refused;
    EXPECT_EQ(let.toBoth, std::vector<Json>{Json({{"en", "LETR"}, {"data", Json::object()}})});
    EXPECT_FALSE(let.outcome);
    EXPECT_EQ(referee.Rally(), 3);
    EXPECT_EQ(referee.Score().points, (std::array<int, 2>{1, 0}));
    EXPECT_FALSE(referee.ReportLet(kAnn).decided());  // decided once

    // Ann serves again, and still has her second serve.
    EXPECT_EQ(referee.NextServer(), kAnn);
    std::vector<Json> answers = Play(referee, "B");
    EXPECT_TRUE(Read(answers.back(), kAnn).serviceChange);
    EXPECT_EQ(referee.NextServer(), kBen);
}

TEST(MatchReferee, TheShotClockDecidesWithTimeOut) {
    MatchReferee referee = Make(Human(1, kBen));
    // Ben does not serve in time: no serve came, the point is Ann's.
    RefereeAnswer late = referee.TimeOut(kBen);
    ASSERT_TRUE(late.decided());
    PhoneView ann = Read(late.toBoth.front(), kAnn);
    EXPECT_EQ(ann.text, "TIME OUT");
    EXPECT_EQ(Score(ann), "0/1:0/0");

    // Ann does not return in time: the rally in play is decided, and Ann's own
    // report of the same rally comes too late.
    ASSERT_TRUE(referee.ServeStruck(kBen));
    ASSERT_TRUE(referee.TimeOut(kAnn).decided());
    EXPECT_FALSE(referee.ReportPoint(kAnn, Slr(kBen, kAnn)).decided());
    EXPECT_FALSE(referee.TimeOut("303").decided());
    EXPECT_EQ(referee.Score().points, (std::array<int, 2>{1, 1}));
}

TEST(MatchReferee, AgainstTheComputerThePhoneReportsEveryPoint) {
    MatchReferee referee = Make(AgainstComputer(1));
    // The human's phone plays the computer's serve as well.
    EXPECT_EQ(referee.NextServer(), kRobot);
    EXPECT_FALSE(referee.ServeStruck(kRobot));
    ASSERT_TRUE(referee.ServeStruck(kAnn));
    // The report names the winner first; the computer's seat reports nothing,
    // and a winner who does not play is refused.
    EXPECT_FALSE(referee.ReportPoint(kRobot, Slr(kAnn, kRobot)).decided());
    EXPECT_FALSE(referee.ReportPoint(kAnn, Slr("999", kRobot)).decided());
    EXPECT_FALSE(referee.ReportPoint(kAnn, {{"data1", {{"text", "OUT"}}}}).decided());
    RefereeAnswer won = referee.ReportPoint(kAnn, Slr(kAnn, kRobot));
    ASSERT_TRUE(won.decided());
    EXPECT_EQ(Score(Read(won.toBoth.front(), kAnn)), "0/1:0/0");

    ASSERT_TRUE(referee.ServeStruck(kAnn));
    RefereeAnswer lost = referee.ReportPoint(kAnn, Slr(kRobot, kAnn));
    ASSERT_TRUE(lost.decided());
    EXPECT_EQ(Score(Read(lost.toBoth.front(), kAnn)), "0/1:1/0");

    // A let is reported by the human whoever served.
    ASSERT_TRUE(referee.ServeStruck(kAnn));
    EXPECT_TRUE(referee.ReportLet(kAnn).decided());
    EXPECT_FALSE(referee.ReportLet(kRobot).decided());
}

TEST(MatchReferee, TheMatchEndsOnceWithTheResultToSettle) {
    struct Row {
        int games;
        std::string rallies;  // the last rally ends the match
        server::MatchOutcome outcome;
    };
    const std::string elevenFive = Repeat("AB", 5) + Repeat("A", 6);
    const std::string fiveEleven = Repeat("AB", 5) + Repeat("B", 6);
    const std::vector<Row> rows = {
        {1, Repeat("A", 11), {kAnn, kBen, 50, 1, 0, 11, 0, 11, 0}},
        {1, Repeat("AB", 10) + "BB", {kBen, kAnn, 50, 1, 0, 12, 10, 12, 10}},
        {3, elevenFive + fiveEleven + elevenFive, {kAnn, kBen, 50, 2, 1, 11, 5, 27, 21}},
        {3, fiveEleven + fiveEleven, {kBen, kAnn, 50, 2, 0, 11, 5, 22, 10}},
        {5,
         elevenFive + elevenFive + fiveEleven + elevenFive,
         {kAnn, kBen, 50, 3, 1, 11, 5, 38, 26}},
    };
    for (const Row& row : rows) {
        MatchReferee referee = Make(Human(row.games, kAnn, 50));
        for (size_t i = 0; i + 1 < row.rallies.size(); ++i) {
            RefereeAnswer answer = Rally(referee, row.rallies[i] == 'A' ? kAnn : kBen);
            ASSERT_TRUE(answer.decided()) << row.rallies << " rally " << i + 1;
            ASSERT_FALSE(answer.outcome) << row.rallies << " rally " << i + 1;
        }
        RefereeAnswer last = Rally(referee, row.rallies.back() == 'A' ? kAnn : kBen);
        ASSERT_TRUE(last.decided());
        ASSERT_TRUE(last.outcome) << row.rallies;
        EXPECT_EQ(*last.outcome, row.outcome) << row.rallies;
        EXPECT_EQ(referee.Outcome(), last.outcome);
        EXPECT_TRUE(Read(last.toBoth.front(), kAnn).gameCompleted);

        // After the end nothing changes.
        const rules::MatchScore final = referee.Score();
        EXPECT_FALSE(referee.ServeStruck(referee.NextServer()));
        EXPECT_FALSE(referee.ReportPoint(kAnn, Slr(kBen, kAnn)).decided());
        EXPECT_FALSE(referee.ReportPoint(kBen, Slr(kAnn, kBen)).decided());
        EXPECT_FALSE(referee.ReportLet(referee.NextServer()).decided());
        EXPECT_FALSE(referee.TimeOut(kAnn).decided());
        EXPECT_EQ(referee.Score(), final);
        EXPECT_EQ(referee.Outcome(), last.outcome);
    }
}

TEST(MatchReferee, TermsThatCannotMakeAMatchAreRefused) {
    const std::vector<MatchTerms> rows = {
        {"", kBen, false, kBen, 3, 0},    {kAnn, "", true, kAnn, 3, 0},
        {kAnn, kAnn, false, kAnn, 3, 0},  {kAnn, kBen, false, "303", 3, 0},
        {kAnn, kBen, false, "", 3, 0},    {kAnn, kBen, false, kAnn, 2, 0},
        {kAnn, kBen, false, kAnn, 0, 0},  {kAnn, kBen, false, kAnn, 7, 0},
        {kAnn, kBen, false, kAnn, 3, -1},
    };
    for (const MatchTerms& terms : rows) {
        std::string why;
        EXPECT_FALSE(MatchReferee::Create(terms, why))
            << terms.firstPlayer << "/" << terms.secondPlayer;
        EXPECT_FALSE(why.empty());
    }
    std::string why = "stale";
    EXPECT_TRUE(MatchReferee::Create(Human(5, kBen, 0), why));
    EXPECT_TRUE(why.empty());
}

TEST(MatchReferee, EachPlayerGetsTheResultFromTheirOwnSide) {
    MatchReferee referee = Make(Human(3, kAnn));
    Play(referee, Repeat("B", 11) + Repeat("AB", 5) + Repeat("A", 6));
    RefereeAnswer last = Rally(referee, kAnn);  // Ann takes the third game 11-0
    for (int i = 0; i < 10; ++i) last = Rally(referee, kAnn);
    ASSERT_TRUE(last.outcome);

    const server::ResultCard ann{"Ann", "https://pics/ann.png", "flags/ie.png"};
    const server::ResultCard ben{"Ben", "", "flags/fr.png"};
    std::optional<Json> toAnn = server::MatchResultEnvelope(*last.outcome, kAnn, ann, ben, true);
    std::optional<Json> toBen = server::MatchResultEnvelope(*last.outcome, kBen, ben, ann, false);
    ASSERT_TRUE(toAnn && toBen);
    const Json annCard = {{"un", "Ann"},
                          {"pp", "https://pics/ann.png"},
                          {"tp", 22},
                          {"winset", 2},
                          {"cc", "flags/ie.png"}};
    const Json benCard = {
        {"un", "Ben"}, {"pp", ""}, {"tp", 16}, {"winset", 1}, {"cc", "flags/fr.png"}};
    const Json expectedForAnn = {{"en", "HTHR"},
                                 {"data",
                                  {{"tournament", false},
                                   {"type", "win"},
                                   {"dpf", true},
                                   {"status", "0"},
                                   {"reason", "3"},
                                   {"isBuddy", true},
                                   {"userInfo", annCard},
                                   {"compInfo", benCard}}}};
    EXPECT_EQ(*toAnn, expectedForAnn);
    const Json& forBen = (*toBen)["data"];
    EXPECT_EQ(forBen["type"], "lose");
    EXPECT_EQ(forBen["isBuddy"], false);
    EXPECT_EQ(forBen["userInfo"], benCard);
    EXPECT_EQ(forBen["compInfo"], annCard);

    EXPECT_FALSE(server::MatchResultEnvelope(*last.outcome, "303", ann, ben, false));
    EXPECT_EQ((*server::MatchResultEnvelope(*last.outcome, kBen, ben, ann, false,
                                            server::MatchEndReason::Left))["data"]["reason"],
              "2");
}

}  // namespace
