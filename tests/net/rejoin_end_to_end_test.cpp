// Rejoining an online match end to end: two game clients with the built-in
// player play one game through tt-server; one of them is interrupted in the
// middle (killed and started again on its data folder, its connection cut by
// the administrator, or sent to the background) and comes back within the
// rejoin window. The server keeps the match: the returning phone signs in
// again, takes the match up from the server's score and both play it to its
// result, every score either phone shows being one the server gave.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "net/OnlinePlay.h"
#include "server/WireClient.h"

namespace {

using Score = std::pair<int, int>;  // this phone's points, the opponent's
constexpr const char* kToken = "e2e-admin-token-0123456789";

Score Mirror(Score s) {
    return {s.second, s.first};
}

// What one phone saw of the score, in order: the points before it went, the
// score it rejoined at, the points after.
struct Seen {
    std::vector<Score> before;
    std::optional<Score> rejoinedAt;
    std::vector<Score> after;
};

Seen Observe(const std::string& output) {
    static const std::regex line(R"((point: |rejoining the match at )(\d+):(\d+) games)");
    Seen seen;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), line);
         it != std::sregex_iterator(); ++it) {
        const Score s{std::stoi((*it)[2]), std::stoi((*it)[3])};
        if ((*it)[1] == "point: ") {
            (seen.rejoinedAt ? seen.after : seen.before).push_back(s);
        } else if (!seen.rejoinedAt) {
            seen.rejoinedAt = s;
        } else {
            ADD_FAILURE() << "rejoined twice";
        }
    }
    return seen;
}

Score ScoreOf(const engine::Json& state) {
    return {state["score"]["UserScore"].get<int>(), state["score"]["OppScore"].get<int>()};
}

class RejoinEndToEnd : public nettest::OnlinePlay {
  protected:
    // From the match (once rejoined) to its result: the state there, then the lobby.
    static inline const std::string kToTheResult =
        "until-visible GameResult/BtnHome 400\n"
        "state\n"
        "wait-real 1\n"
        "click GameResult/BtnHome\n"
        "until-scene Menu 60\n"
        "quit 0\n";
    // Back in the match after the interruption: the state as it rejoined.
    static inline const std::string kRejoined =
        "until-scene Wait 60\n"
        "until-scene TableTennis 90\n"
        "state\n" +
        kToTheResult;
    // The one who stays plays on to the result.
    static inline const std::string kStays = SearchThen("state\n" + kToTheResult);

    void StartPlayers() {
        StartServer({"--robot_wait_seconds=600", "--rejoin_window_seconds=60",
                     std::string("--admin_token=") + kToken});
    }

    // Both phones played one match to its result and every score the
    // returning phone showed is one the server gave, in the server's order:
    // the points before it went, the score it rejoined at (the match's at
    // that moment: the last point it saw, or a later one) and the points
    // afterwards, up to the same last point. `returned` is everything the
    // returning phone wrote, `rejoined` its state on coming back.
    void ExpectOneMatch(const std::string& stayed, const std::string& returned,
                        const engine::Json& rejoined) {
        const std::vector<Score> all = Observe(stayed).before;
        const Seen seen = Observe(returned);
        ASSERT_FALSE(all.empty());
        ASSERT_TRUE(seen.rejoinedAt.has_value()) << "the rejoin is not in the output";
        ASSERT_FALSE(seen.before.empty());
        ASSERT_FALSE(seen.after.empty());
        // The index of `s` (from the other side) in the match at or after `from`.
        auto find = [&](Score s, size_t from) {
            while (from < all.size() && all[from] != Mirror(s)) ++from;
            return from;
        };
        size_t next = 0;
        for (const Score& s : seen.before) {
            const size_t at = find(s, next);
            ASSERT_LT(at, all.size()) << "before: " << s.first << ":" << s.second;
            next = at + 1;
        }
        const size_t at = find(*seen.rejoinedAt, next - 1);
        ASSERT_LT(at, all.size()) << "rejoined at " << seen.rejoinedAt->first << ":"
                                  << seen.rejoinedAt->second;
        next = at + 1;
        for (const Score& s : seen.after) {
            const size_t later = find(s, next);
            ASSERT_LT(later, all.size()) << "after: " << s.first << ":" << s.second;
            next = later + 1;
        }
        EXPECT_EQ(Mirror(seen.after.back()), all.back());

        EXPECT_EQ(rejoined["scene"], "TableTennis");
        EXPECT_EQ(rejoined["gameMode"], "Online");
        EXPECT_TRUE(rejoined["match"]["isRejoined"].get<bool>());
        const Score shown = ScoreOf(rejoined);
        EXPECT_TRUE(shown == *seen.rejoinedAt || shown == seen.after.front())
            << shown.first << ":" << shown.second;
    }

    // The result screens of both: one game won by one of them, the same score.
    static void ExpectSameResult(const engine::Json& stayed, const engine::Json& returned) {
        EXPECT_EQ(stayed["score"]["UserFinalPoint"], returned["score"]["OppFinalPoint"]);
        EXPECT_EQ(stayed["score"]["OppFinalPoint"], returned["score"]["UserFinalPoint"]);
        EXPECT_EQ(stayed["score"]["UserFinalPoint"].get<int>() +
                      stayed["score"]["OppFinalPoint"].get<int>(),
                  1);
        EXPECT_NE(stayed["rally"]["win_loss"], returned["rally"]["win_loss"]);
    }
};

TEST_F(RejoinEndToEnd, AKilledPlayerStartedAgainRejoinsAndBothPlayToTheResult) {
    StartPlayers();
    nettest::ChildProcess& a = StartGame("stays", kStays);
    nettest::ChildProcess& b = StartGame("killed", SearchThen("wait-real 600\n"));
    ASSERT_FALSE(b.WaitForLine("point: ", std::chrono::seconds(200)).empty()) << b.output();
    b.Kill();
    const std::string first = b.output();
    // The same data folder: the stored session signs in again.
    nettest::ChildProcess& again = StartGame("killed",
                                             "autoplay on\n"
                                             "until-scene TableTennis 90\n"
                                             "state\n" +
                                                 kToTheResult);
    const int againStatus = again.Wait(std::chrono::seconds(420));
    const int aStatus = a.Wait(std::chrono::seconds(60));
    ASSERT_EQ(againStatus, 0) << again.output();
    ASSERT_EQ(aStatus, 0) << a.output();
    EXPECT_NE(again.output().find("RLRR"), std::string::npos);

    const std::vector<engine::Json> sa = States(a.output()), sb = States(again.output());
    ASSERT_EQ(sa.size(), 2u) << a.output();
    ASSERT_EQ(sb.size(), 2u) << again.output();
    ExpectOneMatch(a.output(), first + again.output(), sb[0]);
    ExpectSameResult(sa[1], sb[1]);
}

TEST_F(RejoinEndToEnd, APlayerWhoseConnectionIsCutRejoinsAndBothPlayToTheResult) {
    StartPlayers();
    nettest::ChildProcess& a = StartGame("stays", kStays);
    nettest::ChildProcess& b = StartGame("cut", SearchThen("state\n" + kRejoined));
    ASSERT_FALSE(b.WaitForLine("point: ", std::chrono::seconds(200)).empty()) << b.output();
    const std::vector<engine::Json> inMatch = States(b.output());
    ASSERT_EQ(inMatch.size(), 1u) << b.output();
    const std::string id = inMatch[0]["user"]["id"];
    testing_support::HttpAnswer cut = testing_support::HttpSend(
        port, "POST", "/admin/disconnect", engine::json::Print({{"id", id}}), caFile, "localhost",
        std::string("Bearer ") + kToken);
    ASSERT_EQ(cut.status, 200) << cut.body << cut.error;
    EXPECT_EQ(engine::Json::parse(cut.body, nullptr, false)["closed"], true) << cut.body;

    const int bStatus = b.Wait(std::chrono::seconds(420));
    const int aStatus = a.Wait(std::chrono::seconds(60));
    ASSERT_EQ(bStatus, 0) << b.output();
    ASSERT_EQ(aStatus, 0) << a.output();
    const std::vector<engine::Json> sa = States(a.output()), sb = States(b.output());
    ASSERT_EQ(sa.size(), 2u) << a.output();
    ASSERT_EQ(sb.size(), 3u) << b.output();
    ExpectOneMatch(a.output(), b.output(), sb[1]);
    ExpectSameResult(sa[1], sb[2]);
}

TEST_F(RejoinEndToEnd, APlayerBackFromTheBackgroundWaitsReconnectsAndRejoins) {
    StartPlayers();
    nettest::ChildProcess& a = StartGame("stays", kStays);
    // Twenty seconds into the match the app goes to the background for twenty.
    nettest::ChildProcess& b =
        StartGame("away", SearchThen("state\nwait-real 20\nbackground 20\n" + kRejoined));
    const int bStatus = b.Wait(std::chrono::seconds(480));
    const int aStatus = a.Wait(std::chrono::seconds(60));
    ASSERT_EQ(bStatus, 0) << b.output();
    ASSERT_EQ(aStatus, 0) << a.output();
    const std::vector<engine::Json> sa = States(a.output()), sb = States(b.output());
    ASSERT_EQ(sa.size(), 2u) << a.output();
    ASSERT_EQ(sb.size(), 3u) << b.output();
    ExpectOneMatch(a.output(), b.output(), sb[1]);
    ExpectSameResult(sa[1], sb[2]);
}

}  // namespace
