// Two tt-server instances of one game end to end: both on one PostgreSQL bank
// and one Redis, game clients with the built-in player signed in as guests on
// either. Players on different instances are paired and play one game to its
// result; a player killed mid-match and started again on the other instance
// rejoins there; an instance killed mid-match has its match taken over by the
// other, where its players rejoin. Whatever happens, the stakes move once:
// every balance equals its ledger.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "net/ServerBooks.h"
#include "net/TwoServers.h"

namespace {

using namespace std::chrono_literals;

class ClusterEndToEnd : public nettest::TwoServers {
  protected:
    // From the result screen back to the lobby: the state on both, then quits.
    static inline const std::string kResultThenLobby =
        "until-visible GameResult/BtnHome 400\n"
        "state\n"
        "wait-real 1\n"
        "click GameResult/BtnHome\n"
        "until-scene Menu 60\n"
        "until-visible Canvas/Header/TxtCoin 30\n"
        "wait-real 2\n"
        "state\n"
        "quit 0\n";
    // A new guest searches, plays the match to its result and goes back to the lobby.
    static inline const std::string kPlayOneGame = SearchThen(kResultThenLobby);
    // Started again on its data folder: the stored session signs in, the match
    // comes back (the state there), and it is played to its result.
    static inline const std::string kRejoinThenPlay =
        "autoplay on\n"
        "until-scene TableTennis 90\n"
        "state\n" +
        kResultThenLobby;

    void StartBoth() {
        const std::vector<std::string> settings = {"--robot_wait_seconds=600",
                                                   "--rejoin_window_seconds=60"};
        StartInstance(0, settings);
        if (HasFatalFailure()) return;
        StartInstance(1, settings);
    }

    // Waits for the game to quit by itself; its states, in order, when it did.
    static std::vector<engine::Json> Finished(nettest::ChildProcess& game,
                                              std::chrono::seconds limit, size_t states) {
        const int status = game.Wait(limit);
        EXPECT_EQ(status, 0) << game.output();
        std::vector<engine::Json> seen = States(game.output());
        EXPECT_EQ(seen.size(), states) << game.output();
        if (status != 0 || seen.size() != states) return {};
        return seen;
    }

    // The index of the instance that referees the match: the one that logged
    // its start. -1 (and a failure) when that is not one of them.
    int Referee() {
        static const std::regex started(R"(match \S+ started: )");
        int referee = -1;
        for (int i = 0; i < 2; ++i) {
            Instance(i).Drain();
            if (std::regex_search(Instance(i).output(), started)) {
                if (referee != -1) {
                    ADD_FAILURE() << "both instances started the match\n" << InstanceLogs();
                    return -1;
                }
                referee = i;
            }
        }
        if (referee == -1) ADD_FAILURE() << "no instance started the match\n" << InstanceLogs();
        return referee;
    }

    // Waits on `game` for its first point of the match.
    static void AfterAPoint(nettest::ChildProcess& game) {
        ASSERT_FALSE(game.WaitForLine("point: ", 200s).empty()) << game.output();
    }

    // A client back in its match: the rejoin answer reached it, it shows the
    // match resumed, online, and the referee took the player back.
    void ExpectRejoined(const nettest::ChildProcess& game, const engine::Json& state) {
        EXPECT_NE(game.output().find("RLRR"), std::string::npos) << game.output();
        EXPECT_NE(game.output().find("rejoining the match at "), std::string::npos)
            << game.output();
        EXPECT_EQ(state["scene"], "TableTennis");
        EXPECT_EQ(state["gameMode"], "Online");
        EXPECT_TRUE(state["match"]["isRejoined"].get<bool>()) << state.dump();
        EXPECT_NE(InstanceLogs().find(": player " + Id(state) + " is back"), std::string::npos)
            << InstanceLogs();
    }

    // Both result screens show one game won by one of them, the same score from
    // each side. Returns whether the first won.
    static bool ExpectSameResult(const engine::Json& first, const engine::Json& other) {
        EXPECT_EQ(first["scene"], "TableTennis");
        EXPECT_EQ(first["gameMode"], "Online");
        EXPECT_EQ(first["score"]["UserFinalPoint"], other["score"]["OppFinalPoint"]);
        EXPECT_EQ(first["score"]["OppFinalPoint"], other["score"]["UserFinalPoint"]);
        EXPECT_EQ(first["score"]["UserFinalPoint"].get<int>() +
                      first["score"]["OppFinalPoint"].get<int>(),
                  1);
        EXPECT_NE(first["rally"]["win_loss"], other["rally"]["win_loss"]);
        return first["score"]["UserFinalPoint"] == 1;
    }

    // The shared bank moved the stakes once: one stake row each for the same
    // match, one pot of both stakes for the winner, nothing given back, every
    // balance its ledger's sum; and each lobby header (`winnerLobby`,
    // `loserLobby`) shows the balance the bank holds.
    void ExpectSettledOnce(const engine::Json& winnerLobby, const engine::Json& loserLobby) {
        const std::string winner = Id(winnerLobby), loser = Id(loserLobby);
        const std::map<std::string, nettest::AccountBook> books = Books();
        ASSERT_TRUE(books.count(winner) && books.count(loser))
            << "no accounts " << winner << " and " << loser << " in " << postgres().address();
        for (const auto& [id, book] : books)
            EXPECT_EQ(book.coins, book.ledgerCoins) << "account " << id;
        const nettest::AccountBook &w = books.at(winner), &l = books.at(loser);
        ASSERT_EQ(w.Rows("stake").size(), 1u);
        ASSERT_EQ(l.Rows("stake").size(), 1u);
        const long long stake = -l.Rows("stake")[0].coins;
        EXPECT_EQ(stake, 500);
        EXPECT_EQ(w.Rows("stake")[0].coins, -stake);
        EXPECT_EQ(w.Rows("stake")[0].requestKey, l.Rows("stake")[0].requestKey);
        ASSERT_EQ(w.Rows("win").size(), 1u);
        EXPECT_EQ(w.Rows("win")[0].coins, 2 * stake);
        EXPECT_TRUE(l.Rows("win").empty());
        EXPECT_TRUE(w.Rows("refund").empty());
        EXPECT_TRUE(l.Rows("refund").empty());
        EXPECT_EQ(w.coins - l.coins, 2 * stake);
        EXPECT_EQ(HeaderCoins(winnerLobby), w.coins);
        EXPECT_EQ(HeaderCoins(loserLobby), l.coins);
        // The referee, wherever it was at the end, saw the same winner.
        EXPECT_NE(InstanceLogs().find("ended: " + winner + " beat " + loser), std::string::npos)
            << InstanceLogs();
    }

    // A balance as the lobby header shows it ("1,100") as a number.
    static long long HeaderCoins(const engine::Json& state) {
        std::string digits;
        for (char c : state["header"]["coins"].get<std::string>())
            if (c != ',') digits += c;
        return std::stoll(digits);
    }
    static std::string Id(const engine::Json& state) { return state["user"]["id"]; }
};

TEST_F(ClusterEndToEnd, PlayersOnTwoInstancesArePairedAndPlayAGameTheBankSettlesOnce) {
    StartBoth();
    if (HasFatalFailure()) return;
    nettest::ChildProcess& a = StartGameOn(At(0), "alice", kPlayOneGame);
    nettest::ChildProcess& b = StartGameOn(At(1), "bob", kPlayOneGame);
    // The limits are safety nets: a close game of one between two built-in
    // players takes about three minutes.
    const std::vector<engine::Json> sa = Finished(a, 420s, 2), sb = Finished(b, 60s, 2);
    ASSERT_FALSE(sa.empty() || sb.empty()) << InstanceLogs();
    // They played each other, not the computer player.
    const std::string started = " started: " + Id(sa[1]) + " against " + Id(sb[1]) + ", ";
    const std::string startedOther = " started: " + Id(sb[1]) + " against " + Id(sa[1]) + ", ";
    EXPECT_TRUE(InstanceLogs().find(started) != std::string::npos ||
                InstanceLogs().find(startedOther) != std::string::npos)
        << InstanceLogs();
    const bool aWon = ExpectSameResult(sa[0], sb[0]);
    ExpectSettledOnce(aWon ? sa[1] : sb[1], aWon ? sb[1] : sa[1]);
}

TEST_F(ClusterEndToEnd, APlayerKilledMidMatchRejoinsOnTheOtherInstanceAndBothPlayToTheResult) {
    StartBoth();
    if (HasFatalFailure()) return;
    nettest::ChildProcess& a = StartGameOn(At(0), "zero", kPlayOneGame);
    nettest::ChildProcess& b = StartGameOn(At(1), "one", kPlayOneGame);
    AfterAPoint(a);
    if (HasFatalFailure()) return;
    // The player on the refereeing instance goes and comes back on the other:
    // from then on both players' messages reach the referee over Redis.
    const int referee = Referee();
    ASSERT_NE(referee, -1);
    nettest::ChildProcess& moves = referee == 0 ? a : b;
    nettest::ChildProcess& stays = referee == 0 ? b : a;
    moves.Kill();
    // The same data folder, so the stored session; the other instance's address.
    nettest::ChildProcess& back =
        StartGameOn(At(1 - referee), referee == 0 ? "zero" : "one", kRejoinThenPlay);
    const std::vector<engine::Json> sBack = Finished(back, 420s, 3),
                                    sStays = Finished(stays, 60s, 2);
    ASSERT_FALSE(sBack.empty() || sStays.empty()) << InstanceLogs();
    ExpectRejoined(back, sBack[0]);
    // It signed in on the other instance, and the referee carried the match on.
    EXPECT_NE(Instance(1 - referee).output().find("player " + Id(sBack[0]) + " signed in"),
              std::string::npos)
        << InstanceLogs();
    const bool stayerWon = ExpectSameResult(sStays[0], sBack[1]);
    ExpectSettledOnce(stayerWon ? sStays[1] : sBack[2], stayerWon ? sBack[2] : sStays[1]);
}

TEST_F(ClusterEndToEnd, AnInstanceKilledMidMatchHasItTakenOverWhereBothPlayersRejoin) {
    StartBoth();
    if (HasFatalFailure()) return;
    nettest::ChildProcess& a = StartGameOn(At(0), "first", kPlayOneGame);
    nettest::ChildProcess& b = StartGameOn(At(0), "second", kPlayOneGame);
    AfterAPoint(a);
    if (HasFatalFailure()) return;
    ASSERT_EQ(Referee(), 0);
    const std::string killed = InstanceId(0);
    Instance(0).Kill();
    a.Kill();
    b.Kill();
    // Once the killed instance's hold on the match has run out, the other one
    // carries it on; then both come back to it.
    ASSERT_TRUE(Saw(Instance(1), " taken over from instance " + killed, 60s)) << InstanceLogs();
    nettest::ChildProcess& a2 = StartGameOn(At(1), "first", kRejoinThenPlay);
    nettest::ChildProcess& b2 = StartGameOn(At(1), "second", kRejoinThenPlay);
    const std::vector<engine::Json> sa = Finished(a2, 420s, 3), sb = Finished(b2, 60s, 3);
    ASSERT_FALSE(sa.empty() || sb.empty()) << InstanceLogs();
    ExpectRejoined(a2, sa[0]);
    ExpectRejoined(b2, sb[0]);
    const bool aWon = ExpectSameResult(sa[1], sb[1]);
    ExpectSettledOnce(aWon ? sa[2] : sb[2], aWon ? sb[2] : sa[2]);
}

TEST_F(ClusterEndToEnd, TheRefereeOfAMatchAcrossInstancesKilledHasItTakenOverByTheOther) {
    StartBoth();
    if (HasFatalFailure()) return;
    nettest::ChildProcess& a = StartGameOn(At(0), "zero", kPlayOneGame);
    nettest::ChildProcess& b = StartGameOn(At(1), "one", kPlayOneGame);
    AfterAPoint(a);
    if (HasFatalFailure()) return;
    // The instance that referees goes, with the player on it; the other player's
    // connection to the surviving instance stays up throughout.
    const int referee = Referee();
    ASSERT_NE(referee, -1);
    const int survivor = 1 - referee;
    nettest::ChildProcess& gone = referee == 0 ? a : b;
    nettest::ChildProcess& stays = referee == 0 ? b : a;
    const std::string goneName = referee == 0 ? "zero" : "one";
    const std::string killed = InstanceId(referee);
    Instance(referee).Kill();
    gone.Kill();
    ASSERT_TRUE(Saw(Instance(survivor), " taken over from instance " + killed, 60s))
        << InstanceLogs();
    nettest::ChildProcess& back = StartGameOn(At(survivor), goneName, kRejoinThenPlay);
    const std::vector<engine::Json> sBack = Finished(back, 420s, 3),
                                    sStays = Finished(stays, 60s, 2);
    ASSERT_FALSE(sBack.empty() || sStays.empty()) << InstanceLogs();
    ExpectRejoined(back, sBack[0]);
    const bool stayerWon = ExpectSameResult(sStays[0], sBack[1]);
    ExpectSettledOnce(stayerWon ? sStays[1] : sBack[2], stayerWon ? sBack[2] : sStays[1]);
}

}  // namespace
