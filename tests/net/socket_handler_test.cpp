// The socket session on the manual clock with a fake socket.io client.
#include <gtest/gtest.h>

#include "core/GS.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/Network.h"
#include "engine/services/Settings.h"
#include "net/FakeTransport.h"
#include "net/LoginProcess.h"
#include "net/NetworkCheck.h"
#include "net/SessionFixture.h"
#include "net/SocketHandler.h"

namespace {

using nettest::FakeTransport;

// Time moves when a test calls Run or RunUntil, and the client's events come from fake->Fire, so a
// test decides both when a delay ends and what the client reports. Set-up and the watcher for
// closed sockets count game time, which a time scale of 0 stops; the keep-alive and the reconnect
// loop count real time.
class SocketHandlerTest : public nettest::SessionFixture {};

// ---- set-up and clocks -----------------------------------------------------------

TEST_F(SocketHandlerTest, CreateInitConnectFollowOneSecondApart) {
    // Create sets the client up at once; registering the handlers and connecting each wait a
    // further second.
    handler->Create();
    EXPECT_EQ(handler->socketState, SocketState::None);
    EXPECT_EQ(fake->address, kServerUrl);
    EXPECT_EQ(fake->setUps, 1);
    EXPECT_TRUE(fake->handlers.empty());
    // 0.98 s and then 0.04 s fall on either side of the first second, which pins the delay from
    // both ends.
    Run(0.98f);
    EXPECT_TRUE(fake->handlers.empty());
    Run(0.04f);  // Init
    for (const char* event : {"open", "error", "close", "res", "pong"}) {
        EXPECT_EQ(fake->handlers.count(event), 1u) << event;
    }
    EXPECT_EQ(fake->connects, 0);
    // 2.02 s in all, so the second delay, counted from Init, has passed.
    Run(1.0f);  // Connect
    EXPECT_EQ(fake->connects, 1);
    EXPECT_TRUE(handler->isKeepAliveRunning());
    // Online only once the connection is open: a refused one leaves the lobby offline.
    EXPECT_NE(gs->gameMode, GameMode::Online);
    fake->Fire("open");
    EXPECT_EQ(gs->gameMode, GameMode::Online);
}

TEST_F(SocketHandlerTest, ARefusedFirstConnectionIsTriedAgainAndItsOpenIsTheFirst) {
    handler->Create();
    // Covers both one-second delays, so the first attempt has been made.
    Run(2.05f);
    ASSERT_EQ(fake->connects, 1);
    // Each turn refuses the attempt under way and waits for the next. The "close" is what brings
    // the next attempt; "error" alone would not.
    for (int attempt = 2; attempt <= 3; ++attempt) {
        fake->Fire("error");
        fake->Fire("close");
        // With no mode set yet the session still reconnects; it is the Offline mode that holds the
        // loop back.
        EXPECT_EQ(gs->gameMode, kNoGameMode);
        ASSERT_TRUE(RunUntil([&] { return fake->connects >= attempt; }, 10)) << attempt;
    }
    fake->Fire("open");
    EXPECT_EQ(gs->gameMode, GameMode::Online);
}

TEST_F(SocketHandlerTest, SetUpDelaysAreGameTime) {
    engine::Time::setTimeScale(0);
    handler->Create();
    // Ten seconds of real time with game time standing still.
    Run(10);
    EXPECT_TRUE(fake->handlers.empty());
    EXPECT_EQ(fake->connects, 0);
    engine::Time::setTimeScale(1);
    // The full two seconds are still needed, as nothing of the ten seconds before was counted.
    Run(2.05f);
    EXPECT_EQ(fake->connects, 1);
}

TEST_F(SocketHandlerTest, WithoutNetworkCreateRetriesEverySecond) {
    network.Set(engine::NetworkReachability::NotReachable);
    handler->Create();
    // Retries fall at about 1, 2 and 3 s, and each finds no network.
    Run(3.5f);
    EXPECT_EQ(fake->setUps, 0);
    network.Set(engine::NetworkReachability::ViaCarrier);
    // Reaches 4.1 s, just past the fourth retry. Init and Connect then follow a second apart,
    // within the next 2.1 s.
    Run(0.6f);
    EXPECT_EQ(fake->setUps, 1);
    Run(2.1f);
    EXPECT_EQ(fake->connects, 1);
}

TEST_F(SocketHandlerTest, CreatingTwiceStartsOneChainOfLoops) {
    handler->Create();
    Run(0.5f);
    handler->Create();
    // 1.6 s after the first Create, late enough for an Init of the second one, due at 1.5 s, to
    // have run as well.
    Run(1.1f);
    handler->Init();  // even a direct second Init adds no loop
    StartedAndOpen();
    // Stops at the first ping, so the three seconds that follow hold exactly one more round.
    RunUntil([&] { return fake->Count("ping") == 1; }, 10);
    Run(3.0f);  // one round: a second loop would have pinged as well
    EXPECT_EQ(fake->Count("ping"), 2);
    EXPECT_EQ(fake->connects, 1);
}

// ---- keep-alive ------------------------------------------------------------------------

TEST_F(SocketHandlerTest, FourPingsWithoutPongCloseTheSocket) {
    StartSession();
    for (int round = 1; round <= 4; ++round) {
        ASSERT_TRUE(RunUntil([&] { return fake->Count("ping") == round; }, 6)) << round;
        // A ping carries no argument.
        EXPECT_TRUE(fake->emitted.back().argument.is_null());
        EXPECT_EQ(fake->closes, 0) << round;
    }
    // A miss is counted when its round ends, so at the fourth ping three are counted and the
    // fourth is still waiting for its answer.
    EXPECT_EQ(handler->pingMissCounter, 3);
    // The fourth round ends unanswered after its three seconds: the count reaches four, the socket
    // is closed and the count starts again at 0.
    Run(3.05f);
    EXPECT_EQ(fake->closes, 1);
    EXPECT_EQ(fake->sidClears, 1);
    EXPECT_EQ(handler->pingMissCounter, 0);
    // The state only changes when the client reports the close.
    EXPECT_EQ(handler->socketState, SocketState::Open);
    fake->Fire("close");
    EXPECT_EQ(handler->socketState, SocketState::Close);
}

TEST_F(SocketHandlerTest, APongInAnyRoundResetsTheCount) {
    StartSession();
    // Misses, a pong in the fourth round, then three misses: never four in a row.
    const bool answered[] = {false, false, false, true, false, false, false};
    int round = 0;
    for (bool answer : answered) {
        ++round;
        ASSERT_TRUE(RunUntil([&] { return fake->Count("ping") == round; }, 6));
        if (answer) fake->Fire("pong");
        // Stays just inside the three-second round, so the miss of this round is not counted yet.
        Run(2.9f);
        EXPECT_EQ(fake->closes, 0) << round;
    }
    // The pong in round 4 cleared the three misses; rounds 5 and 6 are counted again and round 7
    // is still open. Round 8 going unanswered as well makes four in a row.
    EXPECT_EQ(handler->pingMissCounter, 2);
    ASSERT_TRUE(RunUntil([&] { return fake->Count("ping") == 8; }, 6));
    Run(3.05f);
    EXPECT_EQ(fake->closes, 1);
}

TEST_F(SocketHandlerTest, KeepAliveRunsOnRealTime) {
    StartSession();
    // A paused game must still notice a dead connection, so the rounds go on although game time
    // stands still.
    engine::Time::setTimeScale(0);
    ASSERT_TRUE(RunUntil([&] { return fake->Count("ping") == 4; }, 20));
    Run(3.05f);
    EXPECT_EQ(fake->closes, 1);
}

TEST_F(SocketHandlerTest, PongWithoutAPingOnlySetsRunning) {
    StartSession();
    // Set by hand so that a reset would show. The pong handler just notes the answer; clearing the
    // count is left to the keep-alive round.
    handler->pingMissCounter = 2;
    fake->Fire("pong");
    EXPECT_EQ(handler->socketState, SocketState::Running);
    EXPECT_TRUE(handler->isPongReceived);
    EXPECT_EQ(handler->pingMissCounter, 2);
    EXPECT_EQ(fake->Count("ping"), 0);
}

TEST_F(SocketHandlerTest, NoPingWhileDisconnected) {
    StartSession();
    fake->Fire("close");
    // Without this the reconnect loop would bring the connection back and pings could start again
    // within the 20 s.
    gs->gameMode = GameMode::Offline;  // and no reconnection
    Run(20);
    EXPECT_EQ(fake->Count("ping"), 0);
}

// ---- Connect and Close in each state ----------------------------------------------------

TEST_F(SocketHandlerTest, ConnectDoesNothingWhenConnected) {
    StartSession();
    ASSERT_EQ(fake->connects, 1);
    handler->Connect();
    fake->Fire("pong");
    ASSERT_EQ(handler->socketState, SocketState::Running);
    handler->Connect();
    // Open and Running were reached through client events; SignUp is set by hand. All three count
    // as connected.
    handler->socketState = SocketState::SignUp;
    handler->Connect();
    EXPECT_EQ(fake->connects, 1);
}

TEST_F(SocketHandlerTest, ConnectWorksInEveryOtherState) {
    StartSession();
    // Connecting is among them: Connect itself does not hold back while an attempt is under way,
    // so its callers have to space the attempts.
    for (SocketState state : {SocketState::None, SocketState::Close, SocketState::Connecting,
                              SocketState::Error, SocketState::CallRLR, SocketState::Logout}) {
        int before = fake->connects;
        handler->socketState = state;
        handler->Connect();
        EXPECT_EQ(fake->connects, before + 1) << ToString(state);
    }
}

TEST_F(SocketHandlerTest, CloseDoesNothingUnlessConnected) {
    StartSession();
    for (SocketState state : {SocketState::None, SocketState::Close, SocketState::Connecting,
                              SocketState::Error, SocketState::CallRLR, SocketState::Logout}) {
        handler->socketState = state;
        handler->Close();
        // The total stays at 0 through the whole loop, so none of these states reached the client.
        EXPECT_EQ(fake->closes, 0) << ToString(state);
    }
    for (SocketState state : {SocketState::Open, SocketState::Running, SocketState::SignUp}) {
        int before = fake->closes;
        handler->socketState = state;
        handler->Close();
        EXPECT_EQ(fake->closes, before + 1) << ToString(state);
        EXPECT_EQ(handler->socketState, state);  // changes only with the client's "close"
    }
    // One clearing for each close that went through, none for the six calls that did nothing.
    EXPECT_EQ(fake->sidClears, 3);
}

// ---- reconnection --------------------------------------------------------------------------

TEST_F(SocketHandlerTest, LostConnectionIsReestablishedAndRaisesTheLogin) {
    StartSession();
    EXPECT_TRUE(logins.empty());  // the first "open" after Init sends no login
    fake->Fire("close");
    // The "close" arms the login and the next "open" uses it up, so one lost connection raises one
    // login.
    EXPECT_TRUE(handler->isCanSendRLR);
    // The close watcher needs up to about 2 s to start the loop, which pauses for 0.5 s before its
    // attempt.
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 5));
    EXPECT_EQ(handler->socketState, SocketState::Connecting);
    fake->Fire("open");
    EXPECT_EQ(handler->socketState, SocketState::Open);
    EXPECT_EQ(logins, std::vector<std::string>{"RLR"});
    EXPECT_FALSE(handler->isCanSendRLR);
    Run(10);
    EXPECT_EQ(fake->connects, 2);  // connected: the loop waits
}

TEST_F(SocketHandlerTest, ErrorAloneStartsNoLoopButErrorThenCloseDoes) {
    StartSession();
    fake->Fire("error");
    EXPECT_EQ(handler->socketState, SocketState::Error);
    // Long enough for several attempts, had the error started the loop.
    Run(10);
    EXPECT_EQ(fake->connects, 1);
    fake->Fire("close");
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 5));
}

TEST_F(SocketHandlerTest, NoReconnectionDuringMaintenance) {
    StartSession();
    SetMaintenance(true);
    fake->Fire("close");
    Run(30);
    EXPECT_EQ(fake->connects, 1);
    SetMaintenance(false);
    // No second "close" is fired: the loop has been waiting and goes on by itself once maintenance
    // ends. The offline and no-network cases below work the same way.
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 4));
}

TEST_F(SocketHandlerTest, NoReconnectionOffline) {
    StartSession();
    gs->gameMode = GameMode::Offline;
    fake->Fire("close");
    Run(30);
    EXPECT_EQ(fake->connects, 1);
    gs->gameMode = GameMode::Online;
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 4));
}

TEST_F(SocketHandlerTest, NoReconnectionWithoutNetwork) {
    StartSession();
    network.Set(engine::NetworkReachability::NotReachable);
    fake->Fire("close");
    Run(30);
    EXPECT_EQ(fake->connects, 1);
    network.Set(engine::NetworkReachability::ViaLocalArea);
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 4));
}

TEST_F(SocketHandlerTest, ReconnectLoopWaitsInRealTime) {
    StartSession();
    fake->Fire("close");
    Run(2.1f);  // the close watcher (game time) has started the loop
    ASSERT_TRUE(handler->isReconnectLoopRunning());
    // Stopped after the loop has started and not before, because the watcher that starts it runs
    // on game time and would stand still too.
    engine::Time::setTimeScale(0);
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 4));
}

TEST_F(SocketHandlerTest, TwoClosesStartOneReconnectLoop) {
    fake->refuseConnections = true;  // every attempt fails: "error", "close"
    StartSession();
    fake->Fire("close");
    fake->Fire("close");
    Run(2.1f);
    ASSERT_TRUE(handler->isReconnectLoopRunning());
    // A close while the loop is running must not add a second one.
    fake->Fire("close");
    int before = fake->connects;
    Run(25);
    // One loop tries every 2.5 s or so: 0.5 s pause, the attempt, 2 s pause.
    int attempts = fake->connects - before;
    // 25 s at 2.5 s each make 10 attempts, or 9 depending on where in a round the count began. Two
    // loops would make about 20.
    EXPECT_GE(attempts, 9);
    EXPECT_LE(attempts, 10);
}

TEST_F(SocketHandlerTest, AfterFBReconnectingTheNextLoginIsFRLROnce) {
    StartSession();
    engine::log::Capture log;
    handler->FBReconnecting();
    EXPECT_EQ(fake->closes, 1);
    EXPECT_TRUE(login->LastCallFB);
    // The fake does not report the close by itself, so the test does, as the real client would.
    fake->Fire("close");
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 5));
    fake->Fire("open");
    EXPECT_EQ(logins, std::vector<std::string>{"FRLR"});
    // The mark is cleared by the login it selected, which is why the next reconnection raises RLR
    // again.
    EXPECT_FALSE(login->LastCallFB);
    EXPECT_TRUE(log.Contains("FBCall"));
    handler->Close();
    fake->Fire("close");
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 3; }, 5));
    fake->Fire("open");
    EXPECT_EQ(logins, (std::vector<std::string>{"FRLR", "RLR"}));
}

TEST_F(SocketHandlerTest, FBReconnectingWhileClosedStillMarksTheSocialLogin) {
    StartSession();
    fake->Fire("close");
    handler->FBReconnecting();
    // The socket is already closed, so there is nothing to close, yet the mark must be set for the
    // reconnection already on its way.
    EXPECT_EQ(fake->closes, 0);
    EXPECT_TRUE(login->LastCallFB);
    ASSERT_TRUE(RunUntil([&] { return fake->connects == 2; }, 5));
    fake->Fire("open");
    EXPECT_EQ(logins, std::vector<std::string>{"FRLR"});
}

}  // namespace
