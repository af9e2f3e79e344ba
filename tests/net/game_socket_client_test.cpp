/*
 * Checks how the game socket client's options are read from the process-wide settings, that a
 * newly made client is idle, and which socket states count as connected. Each test stands alone,
 * and the two table-driven ones name the failing row in their messages.
 */
#include <gtest/gtest.h>

#include "engine/services/Settings.h"
#include "net/GameSocketClient.h"
#include "net/SocketState.h"

namespace {

TEST(GameSocketClient, OptionsComeFromTheSettings) {
    struct Case {
        engine::Json settings;
        std::string caFile;
        bool plainLoopback;
    };
    // The switch may be a JSON boolean or the text "true"; other text, like an absent key, leaves
    // it off.
    const Case cases[] = {
        {engine::Json::object(), "", false},
        {{{"socket_ca_file", "/srv/dev-ca.pem"}}, "/srv/dev-ca.pem", false},
        {{{"socket_allow_plain_loopback", true}}, "", true},
        {{{"socket_allow_plain_loopback", "true"}, {"socket_ca_file", "ca.pem"}}, "ca.pem", true},
        {{{"socket_allow_plain_loopback", "not a switch"}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::json::Print(c.settings));
        engine::Settings::Reset(c.settings);
        net::SocketClientOptions options = net::SocketClientOptionsFromSettings();
        EXPECT_EQ(options.extraCaFile, c.caFile);
        EXPECT_EQ(options.allowPlainLoopback, c.plainLoopback);
    }
    // Settings outlive the test, so the last row's values are cleared for whatever runs next in
    // this process.
    engine::Settings::Reset(engine::Json::object());
}

TEST(GameSocketClient, MakesAnIdleClient) {
    auto client = net::MakeGameSocketClient();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client->Sid(), "");
    client->Emit("req", {{"data", "x"}});  // not connected: dropped, no crash
}

TEST(SocketStateTest, ConnectedStatesAreOpenRunningAndSignUp) {
    const std::pair<SocketState, bool> cases[] = {
        {SocketState::None, false},       {SocketState::Close, false},
        {SocketState::Connecting, false}, {SocketState::Open, true},
        {SocketState::Running, true},     {SocketState::Error, false},
        {SocketState::CallRLR, false},    {SocketState::SignUp, true},
        {SocketState::Logout, false},
    };
    // Rows must follow the enum's order, because the counter also pins each numeric value: None is
    // 0, SignUp 7, Logout 8. A state inserted midway fails here.
    int value = 0;
    for (const auto& [state, connected] : cases) {
        EXPECT_EQ(static_cast<int>(state), value++);
        EXPECT_EQ(IsConnectedState(state), connected) << ToString(state);
    }
}

}  // namespace
