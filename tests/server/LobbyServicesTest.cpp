// The lobby's side of the server on one session and a hand clock: "config" on
// joining and after the login, the free-coin bank through "BCT"/"CB" and its
// pushes when a batch is due, and maintenance switched by the administrator.

#include <gtest/gtest.h>

#include "FakeLink.h"
#include "engine/Log.h"
#include "protocol/ClientProtocol.h"
#include "server/AccountStore.h"
#include "server/GameSession.h"
#include "server/LobbyServices.h"

namespace {

using engine::Json;
using protocol::Millis;
using protocol::ProtocolOutput;

const std::string kKey = "k3y-for-tests-only-0123456789abc";
const std::string kIv = "iv-tests-only-16";
constexpr std::int64_t kStart = 1'700'000'000;

// A server session and a client protocol joined in memory, with no socket or thread: frames are
// passed by hand, so each helper returns only once both sides have gone quiet. Time moves only
// through the two clocks below, which keeps the due times in the tests exact.
struct Lobby {
    engine::log::Capture capture;
    protocol::EnvelopeCodec codec{kKey, kIv};
    server::Storage storage;
    server::Maintenance maintenance;
    // In seconds. The lobby reads it through the lambda given in the constructor, while the
    // session gets "now" with each call, so the two must move together; Pass does that.
    std::int64_t wallClock = kStart;
    server::ServerSettings settings =
        server::SettingsFromJson(
            {{"aes_key", kKey}, {"aes_iv", kIv}, {"free_coin_minutes", 1}, {"racket_price", 250}})
            .settings;
    std::unique_ptr<server::FreeCoinBank> bank;
    std::unique_ptr<server::LobbyServices> lobby;
    server::RequestRouter router;
    server::SessionHub hub;
    // What the hub sends to this session lands here and not in "received", so the maintenance
    // notices are read from link->delivered.
    std::shared_ptr<testing_support::FakeLink> link = std::make_shared<testing_support::FakeLink>();
    std::unique_ptr<server::GameSession> session;
    protocol::ClientProtocol client;
    protocol::TimePoint now{};
    std::vector<Json> received;
    std::int64_t player = 0;

    Lobby() {
        EXPECT_TRUE(storage.Open(":memory:"));
        player = server::AccountStore(storage).CreateGuest("d", "Guest", 100, kStart)->id;
        // The tests below count on the first two values: 60 seconds to a batch and 10 coins in it.
        bank = std::make_unique<server::FreeCoinBank>(storage, server::FreeCoinRules{60, 10, 5});
        lobby = std::make_unique<server::LobbyServices>(
            settings, [] { return std::string("https://localhost:8443/images/"); }, *bank,
            maintenance, [this] { return wallClock; });
        lobby->Register(router);
        // A login reduced to its effect: it binds the player created above, whose balance of 100
        // the coin tests start from.
        router.Register("GuestSignup",
                        [this](server::RequestContext& c, const Json&) { c.BindPlayer(player); });
        protocol::ProtocolOptions options;
        // An hour is far beyond the 60 seconds a test lets pass, so no ping or ping time-out gets
        // in among the frames.
        options.pingInterval = Millis(3'600'000);
        options.pingTimeout = Millis(3'600'000);
        session = std::make_unique<server::GameSession>(
            server::SessionServices{codec, router, hub, options, false}, "peer");
        hub.Add(session->id(), link);
        ProtocolOutput out;
        // The client must have begun before it is handed the session's first frames. Deliver then
        // plays the whole opening exchange, so a test starts with a joined session and its first
        // "config" already received.
        client.Begin(now);
        session->Start(now, out);
        Deliver(out);
    }
    // Carries frames back and forth until the session has nothing more to send. It moves the
    // frames out of its argument, so the caller must not use them again.
    void Deliver(ProtocolOutput& fromServer) {
        std::vector<std::string> toClient = std::move(fromServer.frames);
        while (!toClient.empty()) {
            ProtocolOutput fromClient;
            for (const auto& f : toClient) client.OnFrame(f, now, fromClient);
            // Only "res" events are kept. An argument that does not open is recorded as a null
            // Json, not dropped.
            for (auto& e : fromClient.events)
                if (e.name == "res") received.push_back(codec.Open(e.argument).value_or(Json()));
            ProtocolOutput back;
            for (const auto& f : fromClient.frames) session->OnFrame(f, now, back);
            toClient = std::move(back.frames);
        }
    }
    // The answers are in "received" by the time this returns. A failed emit leaves only this
    // helper, and the test carries on.
    void Request(const Json& envelope) {
        ProtocolOutput toServer, back;
        ASSERT_TRUE(client.Emit("req", *codec.Seal(envelope), toServer));
        for (const auto& f : toServer.frames) session->OnFrame(f, now, back);
        Deliver(back);
    }
    // Moves both clocks on and lets the session's timed tasks run.
    void Pass(int seconds) {
        // The clocks move before the tick, so the tasks it runs see the new time. However long the
        // step, there is one tick.
        wallClock += seconds;
        now += std::chrono::seconds(seconds);
        ProtocolOutput out;
        session->OnTick(now, out);
        Deliver(out);
    }
    // Copies the matches and leaves them in "received"; a test that wants a fresh count clears it
    // first.
    std::vector<Json> Take(std::string_view code) {
        std::vector<Json> out;
        for (const Json& e : received)
            if (e.value("en", "") == code) out.push_back(e);
        return out;
    }
};

TEST(LobbyServices, ConfigOnJoiningAndAfterTheLoginWithEveryFieldTyped) {
    Lobby l;
    auto configs = l.Take("config");
    ASSERT_EQ(configs.size(), 1u);
    const Json& data = configs[0]["data"];
    EXPECT_EQ(data["MAINTAINANCE_MODE"], "false");
    EXPECT_EQ(data["S3_URL"], "https://localhost:8443/images/");
    EXPECT_EQ(data["COINS_COLLECTTIMER"], 1);
    EXPECT_EQ(data["ONE_RACKTE_COST"], 250.f);
    for (const char* key : {"TIME_INTERVAL_COINS", "COINS_COLLECTCOUNT", "REF_COINS",
                            "DAILY_BONUS_RACKET", "Robot_speed", "ADD_POSSIBILITY"})
        EXPECT_TRUE(data[key].is_number_integer()) << key;
    for (const char* key : {"RATEME_ANDROID", "RATEME_IOS", "MOREAPP_ANDROID", "MOREAPP_IOS"})
        EXPECT_TRUE(data[key].is_string()) << key;
    EXPECT_TRUE(data["TOURNAMENT_PLAY"].is_boolean());
    EXPECT_TRUE(l.Take("BCTR").empty());  // no player yet

    l.Request(protocol::MakeEnvelope("GuestSignup"));
    // Nothing was cleared, so this counts the one from joining and the one after the login.
    EXPECT_EQ(l.Take("config").size(), 2u);
    auto coins = l.Take("BCTR");
    ASSERT_EQ(coins.size(), 1u);
    EXPECT_EQ(coins[0]["coinsCount"], 0);
    EXPECT_EQ(coins[0]["timer"], 60);
}

TEST(LobbyServices, FreeCoinsArePushedWhenDueAndCollectedOnce) {
    Lobby l;
    l.Request(protocol::MakeEnvelope("GuestSignup"));
    l.received.clear();
    // One second short of the batch; the next step makes it 60.
    l.Pass(59);
    EXPECT_TRUE(l.Take("BCTR").empty());
    l.Pass(1);  // the batch is due: told without being asked
    auto due = l.Take("BCTR");
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0]["coinsCount"], 10);
    EXPECT_EQ(due[0]["timer"], 60);

    l.received.clear();
    l.Request(protocol::MakeEnvelope("CB"));
    auto collected = l.Take("CBR");
    ASSERT_EQ(collected.size(), 1u);
    EXPECT_EQ(collected[0]["userId"], std::to_string(l.player));
    // Here "coinsCount" is the balance, 100 + 10, while in "BCTR" it is the coins waiting to be
    // collected, back to 0 below.
    EXPECT_EQ(collected[0]["coinsCount"], 110);
    EXPECT_EQ(l.Take("update_coins").at(0)["data"]["coins"], 110);
    EXPECT_EQ(l.Take("BCTR").at(0)["coinsCount"], 0);
    l.Request(protocol::MakeEnvelope("CB"));
    EXPECT_EQ(l.Take("CBR").back()["coinsCount"], 110);  // nothing paid twice
    EXPECT_EQ(server::AccountStore(l.storage).FindById(l.player)->coins, 110);

    l.received.clear();
    l.Request(protocol::MakeEnvelope("BCT", {{"UserId", "someone else"}}));
    EXPECT_EQ(l.Take("BCTR").size(), 1u);  // always the session's own player
    l.Request(protocol::MakeEnvelope("BCTP"));
    EXPECT_TRUE(l.Take("ERROR").empty());
}

TEST(LobbyServices, MaintenanceIsAnnouncedStartedAndRefusesLogins) {
    Lobby l;
    // Maintenance takes its time as an argument, apart from the fixture's clocks. With one fixed
    // t, 100 seconds into a notice of 600 leaves 500, without waiting.
    auto t = server::Maintenance::Clock::now();
    l.maintenance.Announce(600, t, l.hub);
    ASSERT_EQ(l.link->delivered.size(), 1u);
    EXPECT_EQ(l.link->delivered[0]["en"], "Mmn");
    EXPECT_EQ(l.link->delivered[0]["data"]["StartAfter"], 600);
    EXPECT_EQ(l.maintenance.Now(t + std::chrono::seconds(100)).startAfter, 500);

    l.maintenance.Start(120, t, l.hub);
    EXPECT_EQ(l.link->delivered.back()["en"], "Mmr");
    EXPECT_EQ(l.link->delivered.back()["data"]["RemoveAfter"], 120);
    l.received.clear();
    l.Request(protocol::MakeEnvelope("GuestSignup"));
    auto refused = l.Take("ERROR");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["data"]["message"], "maintenance");
    // The refusal left no player bound, so the same session can still log in once maintenance
    // ends.
    EXPECT_FALSE(l.session->PlayerId().has_value());

    l.maintenance.End();
    l.Request(protocol::MakeEnvelope("GuestSignup"));
    EXPECT_EQ(l.session->PlayerId(), l.player);
}

}  // namespace
