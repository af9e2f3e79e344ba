// A match carried on by another instance: its owner saves a snapshot after
// each change, another OnlineMatch (on the same storage and bank) resumes from
// the last one with the same score and server, both players away until they
// sign in again; money settled by the owner is never moved twice, and a
// snapshot that is not one is refused with its reason, never a crash.
//
// The matches here are the test's own, on the test server's hub, storage and
// hand-driven timers: the test calls their entries itself (what the players
// send never reaches them) and reads what the players were sent.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "MatchTable.h"
#include "TestDatabase.h"
#include "server/Bank.h"
#include "server/MatchReferee.h"
#include "server/MatchSnapshot.h"
#include "server/OnlineMatch.h"

namespace {

using namespace testing_support;
using server::MatchReferee;
using server::OnlineMatch;
using Stage = OnlineMatch::Stage;

const std::string kMatch = "0123456789abcdef";
constexpr std::int64_t kStake = 100;

std::int64_t Account(const Player& p) {
    return std::stoll(p.id());
}

// The seat that serves the next rally, as the snapshot says.
int NextServerSeat(const Json& snapshot) {
    return snapshot["referee"]["score"]["server"] == "home" ? 0 : 1;
}

struct Snapshots {
    explicit Snapshots(const Json& settings = Json::object()) : table(settings) {}
    MatchTable table;
    Player a{table, "device-a"}, b{table, "device-b"};
    server::Bank bank{table.server.server->storage(), [] { return std::int64_t{1'767'000'000}; }};
    std::vector<Json> saves;                  // every snapshot saved, in order
    std::function<void(const Json&)> onSave;  // told each save as it happens
    bool keepSaves = true;                    // false: as when the lease ran out
    server::MatchSeat robot{0, "robot-1", "Alex", "", Json::array({1, 1, "#d00a0c"})};

    // `record`: the saves go to `saves`; otherwise nothing is saved.
    server::MatchPorts Ports(bool record = true) {
        server::GameServer& s = *table.server.server;
        server::MatchPorts ports{s.settings(),  s.hub(),
                                 s.storage(),   bank,
                                 *table.timers, [] { return std::int64_t{1'767'000'000}; }};
        if (record)
            ports.saved = [this](const std::string& id, const Json& snapshot) {
                EXPECT_EQ(id, kMatch);
                saves.push_back(snapshot);
                if (onSave) onSave(snapshot);
                return keepSaves;
            };
        return ports;
    }
    static server::MatchSeat Seat(const Player& p) {
        return {Account(p), p.id(), p.guest.userData["un"].get<std::string>(), "",
                p.guest.userData["pac"]};
    }
    Player& PlayerAt(int seat) { return seat == 0 ? a : b; }

    // a calls the toss against b (or the computer player), started.
    std::shared_ptr<OnlineMatch> NewMatch(bool againstRobot = false, int games = 1) {
        auto match =
            std::make_shared<OnlineMatch>(Ports(), kMatch, Seat(a), againstRobot ? robot : Seat(b),
                                          server::MatchChoice{games, kStake});
        match->Start();
        return match;
    }
    // Through its text, as shared storage keeps it.
    std::shared_ptr<OnlineMatch> Resume(const Json& snapshot, bool record = true) {
        std::optional<Json> stored = engine::json::Parse(engine::json::Print(snapshot));
        EXPECT_TRUE(stored);
        std::string why;
        std::shared_ptr<OnlineMatch> match =
            OnlineMatch::Resume(Ports(record), stored.value_or(Json()), why);
        EXPECT_TRUE(match) << why;
        return match;
    }

    // a calls "head"; the seat that won the toss.
    int Toss(OnlineMatch& match) {
        match.Toss(Account(a), {{"select", "head"}});
        return match.Snapshot()["tossWinner"];
    }
    // The toss winner serves (the computer player chooses by itself).
    void Choose(OnlineMatch& match, int winner) {
        if (!match.seat(winner).robot())
            match.Choose(match.seat(winner).account, {{"select", "service"}});
    }
    void StartPlaying(OnlineMatch& match) { Choose(match, Toss(match)); }

    // The next rally's serve is struck (against the computer player its human
    // strikes it).
    void Serve(OnlineMatch& match) {
        const int server = NextServerSeat(match.Snapshot());
        const int striker = match.seat(server).robot() ? 1 - server : server;
        const std::string& s = match.seat(server).id;
        const std::string& r = match.seat(1 - server).id;
        match.Stroke(match.seat(striker).account, StartPositions(s, r));
        match.Stroke(match.seat(striker).account, StrokeData(s, r, true));
    }
    // A rally served and lost by `loser`'s seat, reported by its phone (the
    // human's, against the computer player).
    void Rally(OnlineMatch& match, int loser) {
        Serve(match);
        const int reporter = match.seat(loser).robot() ? 1 - loser : loser;
        match.Point(match.seat(reporter).account,
                    PointReport(match.seat(1 - loser).id, match.seat(loser).id));
    }
};

// The bank's rows are read back on each engine.
class MatchSnapshotOnEachEngine : public servertest::OnEachEngine {};

TEST_P(MatchSnapshotOnEachEngine,
       AMatchResumedMidGameGoesOnWithItsScoreAndServerAndPaysThePotOnce) {
    Snapshots t(ServerOn());
    std::shared_ptr<OnlineMatch> first = t.NewMatch();
    t.StartPlaying(*first);
    for (int loser : {1, 0, 1}) t.Rally(*first, loser);  // 2:1 to a
    t.Serve(*first);                                     // the fourth rally is in play
    const Json saved = t.saves.back();
    EXPECT_EQ(saved, first->Snapshot());
    const int server = NextServerSeat(saved);
    first.reset();  // the owner is gone with its clock

    std::shared_ptr<OnlineMatch> resumed = t.Resume(saved);
    ASSERT_TRUE(resumed);
    EXPECT_EQ(resumed->Snapshot(), saved);
    t.table.Advance(kShotClock);  // no clock runs: nothing is decided while both are away
    EXPECT_EQ(resumed->Snapshot(), saved);

    // The first back walked out of the rally in play: the other hears a let.
    std::optional<Json> aBack = resumed->Rejoin(Account(t.a));
    ASSERT_TRUE(aBack);
    EXPECT_EQ((*aBack)["en"], "RLRR");
    const Json& state = (*aBack)["data"];
    EXPECT_EQ(state["userInfo"]["score"], 2);
    EXPECT_EQ(state["compInfo"]["score"], 1);
    EXPECT_EQ(state["rejoin"], true);
    EXPECT_EQ(state["service"], t.PlayerAt(server).id());
    t.b.Await("LETR");
    EXPECT_EQ(t.saves.back(), resumed->Snapshot());  // the replayed rally
    EXPECT_NE(t.saves.back(), saved);
    std::optional<Json> bBack = resumed->Rejoin(Account(t.b));
    ASSERT_TRUE(bBack);
    EXPECT_EQ((*bBack)["data"]["userInfo"]["score"], 1);
    EXPECT_EQ((*bBack)["data"]["compInfo"]["score"], 2);
    EXPECT_EQ((*bBack)["data"]["service"], t.PlayerAt(server).id());
    t.table.Advance(kRejoinWindow);  // both back: the windows end with nothing to do

    // Played to its end, a winning every rally.
    while (!resumed->Over()) t.Rally(*resumed, 1);
    const Json end = resumed->Snapshot();
    EXPECT_EQ(end["referee"]["outcome"]["winner"], t.a.id());
    EXPECT_EQ(end["referee"]["outcome"]["winnerTotalPoints"], 11);
    EXPECT_EQ(end["referee"]["outcome"]["loserTotalPoints"], 1);
    using Rows = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(t.table.Rows(t.a.id(), "win"), (Rows{{2 * kStake, "win:" + kMatch}}));
    EXPECT_EQ(t.table.Rows(t.b.id(), "win"), Rows{});
    EXPECT_EQ(t.table.Rows(t.a.id(), "stake"), (Rows{{-kStake, "stake:" + kMatch}}));
    EXPECT_EQ(t.table.Rows(t.b.id(), "stake"), (Rows{{-kStake, "stake:" + kMatch}}));

    // Whoever resumes the end settles it again, and nothing moves.
    std::shared_ptr<OnlineMatch> again = t.Resume(t.saves.back(), false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Snapshot(), end);
    EXPECT_EQ(t.table.Rows(t.a.id(), "win").size(), 1u);
}

// Neither player signs in again: the rejoin windows, started at the resume,
// end the match, and its settlement happens once. Before the stakes are held
// it is called off; in play between two humans nobody left first, so it ends
// undecided with the stakes given back; the computer player's human loses.
TEST_P(MatchSnapshotOnEachEngine, AResumedMatchWhosePlayersNeverComeBackEndsWithTheRejoinWindow) {
    struct Case {
        const char* name;
        bool againstRobot;
        std::function<void(Snapshots&, OnlineMatch&)> upTo;  // from the start
        bool called;  // off, nothing staked; else undecided, or lost to the computer player
    };
    const Case cases[] = {
        {"at the toss", false, [](Snapshots&, OnlineMatch&) {}, true},
        {"at the choice", false, [](Snapshots& t, OnlineMatch& m) { t.Toss(m); }, true},
        {"in play", false,
         [](Snapshots& t, OnlineMatch& m) {
             t.StartPlaying(m);
             t.Rally(m, 0);
         },
         false},
        {"in play against the computer player", true,
         [](Snapshots& t, OnlineMatch& m) {
             t.StartPlaying(m);
             t.Rally(m, 1);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshots t(ServerOn());
        std::shared_ptr<OnlineMatch> first = t.NewMatch(c.againstRobot);
        c.upTo(t, *first);
        const Json saved = first->Snapshot();
        first.reset();
        std::shared_ptr<OnlineMatch> resumed = t.Resume(saved);
        ASSERT_TRUE(resumed);

        t.table.Advance(kRejoinWindow - 1);
        EXPECT_FALSE(resumed->Over());
        t.table.Advance(1);
        EXPECT_TRUE(resumed->Over());
        const Json end = resumed->Snapshot();
        const bool undecided = !c.called && !c.againstRobot;
        EXPECT_EQ(end["finished"], c.againstRobot);
        EXPECT_EQ(end["refunded"], undecided);
        EXPECT_EQ(end["winner"], c.againstRobot ? 1 : -1);

        using Rows = std::vector<std::pair<std::int64_t, std::string>>;
        const Rows stake = c.called ? Rows{} : Rows{{-kStake, "stake:" + kMatch}};
        const Rows refund = undecided ? Rows{{kStake, "refund:" + kMatch}} : Rows{};
        EXPECT_EQ(t.table.Rows(t.a.id(), "refund"), refund);
        // A successor of the end settles it again: nothing moves.
        ASSERT_TRUE(t.Resume(t.saves.back(), false));
        EXPECT_EQ(t.table.Rows(t.a.id(), "stake"), stake);
        EXPECT_EQ(t.table.Rows(t.a.id(), "win"), Rows{});
        if (!c.againstRobot) {
            EXPECT_EQ(t.table.Rows(t.b.id(), "stake"), stake);
            EXPECT_EQ(t.table.Rows(t.b.id(), "win"), Rows{});
            EXPECT_EQ(t.table.Rows(t.b.id(), "refund"), refund);
        }
    }
}

TEST_P(MatchSnapshotOnEachEngine, EachStageResumesWhereItWas) {
    using Rows = std::vector<std::pair<std::int64_t, std::string>>;
    struct Case {
        const char* name;
        std::function<void(Snapshots&, OnlineMatch&)> upTo;
        Stage stage;
        // What the resumed match is then asked, and checks.
        std::function<void(Snapshots&, const Json& saved, OnlineMatch&)> then;
    };
    const Case cases[] = {
        {"at the toss", [](Snapshots&, OnlineMatch&) {}, Stage::Toss,
         [](Snapshots& t, const Json&, OnlineMatch& m) {
             std::optional<Json> back = m.Rejoin(Account(t.a));
             ASSERT_TRUE(back);
             EXPECT_EQ((*back)["data"]["tsp"], true);
             EXPECT_EQ((*back)["data"]["rejoin"], false);
             // The toss is sent again once the lobby is up, and it can be called.
             t.a.Drain();
             m.Ready(Account(t.a));
             EXPECT_EQ(t.a.Await("TSR")["data"]["ID"], t.a.id());
             t.Toss(m);
             EXPECT_EQ(m.stage(), Stage::Choice);
         }},
        {"at the choice", [](Snapshots& t, OnlineMatch& m) { t.Toss(m); }, Stage::Choice,
         [](Snapshots& t, const Json& saved, OnlineMatch& m) {
             ASSERT_TRUE(m.Rejoin(Account(t.b)));
             t.b.Drain();
             m.Ready(Account(t.b));
             EXPECT_EQ(t.b.Await("TSPR"), saved["tossed"]);
             t.Choose(m, saved["tossWinner"]);
             EXPECT_EQ(m.stage(), Stage::Playing);
             EXPECT_EQ(t.table.Rows(t.b.id(), "stake"), (Rows{{-kStake, "stake:" + kMatch}}));
         }},
        {"after the stakes were held", [](Snapshots& t, OnlineMatch& m) { t.StartPlaying(m); },
         Stage::Playing,
         [](Snapshots& t, const Json& saved, OnlineMatch& m) {
             std::optional<Json> back = m.Rejoin(Account(t.a));
             ASSERT_TRUE(back);
             EXPECT_EQ((*back)["data"]["rejoin"], true);
             EXPECT_EQ((*back)["data"]["service"], t.PlayerAt(NextServerSeat(saved)).id());
             t.Rally(m, 1);
             EXPECT_EQ(m.Snapshot()["pointsWon"], Json::array({1, 0}));
             // Held once, by the first owner.
             EXPECT_EQ(t.table.Rows(t.a.id(), "stake"), (Rows{{-kStake, "stake:" + kMatch}}));
         }},
        {"after the result",
         [](Snapshots& t, OnlineMatch& m) {
             t.StartPlaying(m);
             while (!m.Over()) t.Rally(m, 0);
         },
         Stage::Over,
         [](Snapshots& t, const Json&, OnlineMatch& m) {
             EXPECT_FALSE(m.Rejoin(Account(t.a)));
             // The result screen is still answered: a rematch asked, then declined.
             EXPECT_FALSE(m.AskRematch(Account(t.b)));
             t.a.Await("REMATCHR");
             m.Home(Account(t.a));
             t.a.Await("PRCR");
             t.b.Await("REMATCHC");
             EXPECT_EQ(t.table.Rows(t.b.id(), "win"), (Rows{{2 * kStake, "win:" + kMatch}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshots t(ServerOn());
        std::shared_ptr<OnlineMatch> first = t.NewMatch();
        c.upTo(t, *first);
        const Json saved = t.saves.back();
        EXPECT_EQ(saved, first->Snapshot());
        first.reset();
        const size_t timers = t.table.timers->Pending();
        std::shared_ptr<OnlineMatch> resumed = t.Resume(saved);
        ASSERT_TRUE(resumed);
        EXPECT_EQ(resumed->stage(), c.stage);
        EXPECT_EQ(resumed->Snapshot(), saved);
        // Each player's rejoin window starts, except after the result.
        EXPECT_EQ(t.table.timers->Pending(), timers + (c.stage == Stage::Over ? 0 : 2));
        c.then(t, saved, *resumed);
    }
}

// After each change the snapshot is saved at once, so the last save is the
// match as it stands; every save differs from the one before and resumes to
// itself, but a choice saved before its stakes were held, which the resume
// completes, to what was saved next.
TEST_P(MatchSnapshotOnEachEngine, EveryChangeIsSavedInOrderAndEachSaveResumesToItsState) {
    Snapshots t(ServerOn());
    std::shared_ptr<OnlineMatch> match = t.NewMatch();
    OnlineMatch& m = *match;
    ASSERT_EQ(t.saves.size(), 1u);  // the start
    EXPECT_EQ(t.saves[0], m.Snapshot());
    const auto serverOf = [&] { return m.seat(NextServerSeat(m.Snapshot())).account; };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"the toss", [&] { t.Toss(m); }},
        {"the choice", [&] { t.Choose(m, m.Snapshot()["tossWinner"]); }},
        {"a point", [&] { t.Rally(m, 1); }},
        {"a serve", [&] { t.Serve(m); }},
        {"a let", [&] { m.Let(serverOf()); }},
        {"a time-out",
         [&] {
             t.Serve(m);
             t.table.Advance(kShotClock);
         }},
        {"the end",
         [&] {
             while (!m.Over()) t.Rally(m, 0);
         }},
        {"a rematch asked", [&] { m.AskRematch(Account(t.a)); }},
        {"home from the result", [&] { m.Home(Account(t.b)); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const size_t before = t.saves.size();
        step();
        EXPECT_GT(t.saves.size(), before);
        ASSERT_FALSE(t.saves.empty());
        EXPECT_EQ(t.saves.back(), m.Snapshot());
    }
    const Json end = m.Snapshot();
    EXPECT_EQ(end["stage"], "over");
    EXPECT_EQ(end["rematchAsked"], Json::array({true, false}));
    EXPECT_EQ(end["resultAnswered"], Json::array({false, true}));
    // What changes nothing saves nothing.
    const size_t saved = t.saves.size();
    m.Let(Account(t.a));
    m.Home(Account(t.b));
    m.AskRematch(Account(t.a));
    EXPECT_EQ(t.saves.size(), saved);

    const std::vector<Json> saves = t.saves;
    std::vector<std::string> stages;
    for (size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_NE(saves[i], saves[i - 1]);
        }
        if (stages.empty() || stages.back() != saves[i]["stage"])
            stages.push_back(saves[i]["stage"]);
        std::shared_ptr<OnlineMatch> resumed = t.Resume(saves[i], false);
        ASSERT_TRUE(resumed);
        const bool choiceUnsettled = saves[i]["stage"] == "choice" && saves[i]["chosen"] != "";
        EXPECT_EQ(resumed->Snapshot(), choiceUnsettled ? saves.at(i + 1) : saves[i]);
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"toss", "choice", "playing", "over"}));
    // Resumed at every step, the match still held and paid once.
    EXPECT_EQ(t.table.Rows(t.a.id(), "stake").size(), 1u);
    EXPECT_EQ(t.table.Rows(t.b.id(), "win").size(), 1u);
}

// The owner saves before money moves; killed right after such a save, it
// leaves the money unmoved (undone here in the ledger), and its successor
// moves it, once. Resumed again, nothing moves a second time.
TEST_P(MatchSnapshotOnEachEngine, MoneyTheOwnerSavedButNeverMovedIsMovedByItsSuccessorOnce) {
    using Rows = std::vector<std::pair<std::int64_t, std::string>>;
    struct Case {
        const char* name;
        std::function<void(Snapshots&, OnlineMatch&)> run;
        // The save to resume from, among all of them.
        std::function<bool(const Json& save)> pick;
        std::string key;
        const char* reason;
        Rows a, b;  // the rows with that reason once resumed
    };
    const auto stakes = Rows{{-kStake, "stake:" + kMatch}};
    const Case cases[] = {
        {"the stakes of a choice", [](Snapshots& t, OnlineMatch& m) { t.StartPlaying(m); },
         [](const Json& save) { return save["stage"] == "choice" && save["chosen"] != ""; },
         "stake:" + kMatch, "stake", stakes, stakes},
        {"the pot",
         [](Snapshots& t, OnlineMatch& m) {
             t.StartPlaying(m);
             while (!m.Over()) t.Rally(m, 0);
         },
         [](const Json& save) { return save["finished"] == true; }, "win:" + kMatch, "win", Rows{},
         Rows{{2 * kStake, "win:" + kMatch}}},
        {"the stakes given back",
         [](Snapshots& t, OnlineMatch& m) {
             t.StartPlaying(m);
             m.Abandon();
         },
         [](const Json& save) { return save["refunded"] == true; }, "refund:" + kMatch, "refund",
         Rows{{kStake, "refund:" + kMatch}}, Rows{{kStake, "refund:" + kMatch}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshots t(ServerOn());
        // The save picked is made before its money moves.
        std::optional<size_t> rowsWhenSaved;
        t.onSave = [&](const Json& save) {
            if (!rowsWhenSaved && c.pick(save))
                rowsWhenSaved = t.table.Rows(t.a.id(), c.reason).size() +
                                t.table.Rows(t.b.id(), c.reason).size();
        };
        std::shared_ptr<OnlineMatch> first = t.NewMatch();
        c.run(t, *first);
        first.reset();
        EXPECT_EQ(rowsWhenSaved, 0u);
        auto picked = std::find_if(t.saves.begin(), t.saves.end(), c.pick);
        ASSERT_NE(picked, t.saves.end());
        const Json saved = *picked;
        // The money of that save never moved.
        t.table.server.server->storage().With([&](server::SqlConnection* db) {
            server::SqlStatement undo(db,
                                      "UPDATE accounts SET coins = coins - (SELECT coins FROM "
                                      "ledger WHERE ledger.account_id = accounts.id AND "
                                      "request_key = $1) WHERE id IN (SELECT account_id FROM "
                                      "ledger WHERE request_key = $1)");
            EXPECT_TRUE(undo.Bind(1, c.key).Run());
            server::SqlStatement forget(db, "DELETE FROM ledger WHERE request_key = $1");
            EXPECT_TRUE(forget.Bind(1, c.key).Run());
            return 0;
        });
        const std::int64_t before = t.bank.Read(Account(t.b))->coins;
        for (int resume = 0; resume < 2; ++resume) {
            ASSERT_TRUE(t.Resume(saved, false));
            EXPECT_EQ(t.table.Rows(t.a.id(), c.reason), c.a);
            EXPECT_EQ(t.table.Rows(t.b.id(), c.reason), c.b);
        }
        const std::int64_t moved = c.b.empty() ? 0 : c.b[0].first;
        EXPECT_EQ(t.bank.Read(Account(t.b))->coins, before + moved);
        EXPECT_TRUE(t.bank.Audit().empty());
    }
}

TEST_P(MatchSnapshotOnEachEngine, ASnapshotThatIsNotOneIsRefusedWithItsReason) {
    Snapshots t(ServerOn());
    std::shared_ptr<OnlineMatch> match = t.NewMatch();
    t.StartPlaying(*match);
    for (int loser : {0, 1, 0}) t.Rally(*match, loser);
    const Json good = match->Snapshot();
    match.reset();

    using Change = std::function<void(Json&)>;
    struct Case {
        const char* name;
        Change change;
        const char* why;
    };
    const auto set = [](const char* pointer, Json value) -> Change {
        return [pointer, value](Json& s) { s[Json::json_pointer(pointer)] = value; };
    };
    const auto drop = [](const char* pointer, const char* key) -> Change {
        return [pointer, key](Json& s) { s[Json::json_pointer(pointer)].erase(key); };
    };
    const Case cases[] = {
        {"not an object",
         [](Json& s) {
             s = Json::array({1, 2});
         },
         "not an object"},
        {"null", [](Json& s) { s = nullptr; }, "not an object"},
        {"an unknown version", set("/v", 2), "v: not a version"},
        {"a version as text", set("/v", "1"), "v: not a version"},
        {"no version", drop("", "v"), "v: missing"},
        {"no stage", drop("", "stage"), "stage: missing"},
        {"an unknown stage", set("/stage", "warm-up"), "stage: unknown"},
        {"no referee score", drop("/referee", "score"), "referee.score: missing"},
        {"seats not a list", set("/seats", "two"), "seats: not two seats"},
        {"three seats", [](Json& s) { s["seats"].push_back(s["seats"][0]); }, "not two seats"},
        {"a seat id repeated", [](Json& s) { s["seats"][1]["id"] = s["seats"][0]["id"]; },
         "both seats have the id"},
        {"an empty seat id", set("/seats/0/id", ""), "seats.0.id: empty"},
        {"an account below zero", set("/seats/1/account", -4), "seats.1.account"},
        {"a seat's pac not a list", set("/seats/0/pac", "red"), "seats.0.pac"},
        {"two computer players",
         [](Json& s) { s["seats"][0]["account"] = 0, s["seats"][1]["account"] = 0; },
         "no seat is a player's"},
        {"a stake as a fraction", set("/choice/stake", 100.5), "choice.stake: not a whole number"},
        {"a stake too large", set("/choice/stake", std::uint64_t{1} << 63), "choice.stake"},
        {"games to play 2", set("/choice/games", 2), "choice.games"},
        {"a toss winner out of range", set("/tossWinner", 2), "tossWinner"},
        {"a toss answer changed", set("/tossed/data/face", "edge"), "tossed"},
        {"a flag as text", set("/finished", "no"), "finished: not true or false"},
        {"a rematch pair of one", set("/rematchAsked", Json::array({true})), "rematchAsked"},
        {"points below zero", set("/referee/score/points", Json::array({-1, 0})),
         "referee.score.points"},
        {"a game in play already won", set("/referee/score/points", Json::array({12, 3})),
         "not a game in play"},
        {"points past any game",
         set("/referee/score/points", Json::array({server::kMostSavedCount + 1, 0})),
         "referee.score.points"},
        {"games won past the match", set("/referee/score/games", Json::array({2, 0})),
         "cannot be in a match of 1"},
        {"the service not the score's",
         [](Json& s) {
             Json& server = s["referee"]["score"]["server"];
             server = server == "home" ? "away" : "home";
         },
         "service does not follow"},
        {"a server that is neither", set("/referee/score/server", "net"), "referee.score.server"},
        {"referee terms with a player repeated",
         [](Json& s) { s["referee"]["terms"]["secondPlayer"] = s["seats"][0]["id"]; },
         "both players have the id"},
        {"referee terms against the computer player", set("/referee/terms/computerPlayer", true),
         "not the match's"},
        {"referee stake not the choice's", set("/referee/terms/stake", 500), "not the match's"},
        {"points won not the referee's", set("/pointsWon", Json::array({0, 0})), "pointsWon"},
        {"an outcome before the end", set("/referee/outcome", Json{{"winner", "1"}}),
         "referee.outcome: set"},
        {"more points than rallies", set("/referee/rally", 2), "more points"},
        {"no stakes in play", set("/stakesHeld", false), "stage"},
        {"a winner in play", set("/winner", 0), "stage"},
        {"a rematch asked in play", set("/rematchAsked", Json::array({true, false})),
         "rematchAsked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json bad = good;
        c.change(bad);
        const size_t timers = t.table.timers->Pending();
        std::string why;
        EXPECT_EQ(OnlineMatch::Resume(t.Ports(), bad, why), nullptr);
        EXPECT_THAT(why, testing::HasSubstr(c.why));
        EXPECT_EQ(t.table.timers->Pending(), timers);  // no window started
    }
    std::string why;
    EXPECT_TRUE(OnlineMatch::Resume(t.Ports(false), good, why)) << why;
    EXPECT_EQ(t.table.Rows(t.a.id(), "stake").size(), 1u);
}

// The referee on its own: every state a long match passes through (deuces,
// lets, a rally in play, the end) is saved and loaded to the same state, and
// the loaded referee answers the next report as the original does.
// A save refused (the lease ran out, so another instance may referee the
// match now) moves no money here: neither the stakes nor, later, the pot.
TEST_P(MatchSnapshotOnEachEngine, NoMoneyMovesAfterASaveThatWasRefused) {
    Snapshots t(ServerOn());
    std::shared_ptr<OnlineMatch> match = t.NewMatch();
    t.keepSaves = false;
    t.StartPlaying(*match);
    EXPECT_TRUE(t.table.Rows(t.a.id(), "stake").empty());
    EXPECT_TRUE(t.table.Rows(t.b.id(), "stake").empty());

    Snapshots held(ServerOn());
    std::shared_ptr<OnlineMatch> playing = held.NewMatch();
    held.StartPlaying(*playing);
    ASSERT_EQ(held.table.Rows(held.a.id(), "stake").size(), 1u);
    held.keepSaves = false;
    playing->Leave(Account(held.b));
    EXPECT_TRUE(playing->Over());
    EXPECT_TRUE(held.table.Rows(held.a.id(), "win").empty());
}

TEST(MatchSnapshot, TheRefereeLoadsEveryStateItSaves) {
    for (bool computerPlayer : {false, true}) {
        SCOPED_TRACE(computerPlayer);
        std::string why;
        std::optional<MatchReferee> referee =
            MatchReferee::Create({"11", "22", computerPlayer, "22", 5, 500}, why);
        ASSERT_TRUE(referee) << why;
        const auto load = [&] {
            std::optional<MatchReferee> copy = MatchReferee::Load(referee->Save(), why);
            EXPECT_TRUE(copy) << why;
            if (copy) {
                EXPECT_EQ(copy->Save(), referee->Save());
            }
            return copy;
        };
        // A fixed sequence: deuces up to 15:15 in every second game, a let every
        // seventh rally.
        std::uint32_t draw = 12345;
        for (int step = 0; !referee->Over() && step < 2000; ++step) {
            draw = draw * 1103515245u + 12345u;
            const std::string server = referee->NextServer();
            const std::string sender = computerPlayer ? "11" : server;
            ASSERT_TRUE(referee->ServeStruck(sender));
            std::optional<MatchReferee> copy = load();
            ASSERT_TRUE(copy);
            ASSERT_TRUE(copy->RallyInPlay());
            if (step % 7 == 3) {
                EXPECT_EQ(copy->ReportLet(sender).toBoth, referee->ReportLet(sender).toBoth);
                continue;
            }
            const rules::MatchScore& score = referee->Score();
            const bool deuce = (score.games[0] + score.games[1]) % 2 == 1 && score.points[0] >= 9 &&
                               score.points[1] >= 9 && score.points[0] + score.points[1] < 30;
            // In a deuce the points alternate; otherwise the draw picks the loser.
            const bool homeLoses = deuce ? score.points[0] > score.points[1] : (draw >> 16) % 2;
            const std::string loser = homeLoses ? "11" : "22";
            const std::string winner = homeLoses ? "22" : "11";
            const std::string reporter = computerPlayer ? "11" : loser;
            const Json report = PointReport(winner, loser);
            server::RefereeAnswer original = referee->ReportPoint(reporter, report);
            server::RefereeAnswer loaded = copy->ReportPoint(reporter, report);
            EXPECT_EQ(loaded.toBoth, original.toBoth);
            EXPECT_EQ(loaded.outcome, original.outcome);
            ASSERT_TRUE(load());
        }
        ASSERT_TRUE(referee->Over());
        std::optional<MatchReferee> end = load();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->Outcome(), referee->Outcome());
        // A finished match's outcome is read back only as its score gives it.
        Json changed = referee->Save();
        changed["outcome"]["winnerTotalPoints"] =
            changed["outcome"]["winnerTotalPoints"].get<int>() + 1;
        EXPECT_FALSE(MatchReferee::Load(changed, why));
        EXPECT_THAT(why, testing::HasSubstr("not the outcome of the score"));
        changed["outcome"] = nullptr;
        EXPECT_FALSE(MatchReferee::Load(changed, why));
        EXPECT_THAT(why, testing::HasSubstr("missing for a match"));
    }
}

TT_ON_EACH_ENGINE(MatchSnapshotOnEachEngine);

}  // namespace
