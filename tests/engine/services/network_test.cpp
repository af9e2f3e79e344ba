/*
 * Checks how reachability names are parsed and which input decides the current reachability. A
 * source given to SetSource wins over the network_reachability setting, and the setting wins over
 * what the interfaces show. Source and settings are process-wide, so the fixture puts both back
 * after each test.
 */
#include "engine/services/Network.h"

#include <gtest/gtest.h>

#include "engine/services/Settings.h"

namespace engine {
namespace {

class NetworkTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // The fake source is a local of the test body and is already destroyed here, so the
        // pointer to it must not stay behind for the next test.
        Network::SetSource(nullptr);
        Settings::Reset(Json::object());
    }
};

TEST_F(NetworkTest, ReachabilityNamesReadBothWays) {
    const std::pair<const char*, std::optional<NetworkReachability>> cases[] = {
        {"none", NetworkReachability::NotReachable},
        {"carrier", NetworkReachability::ViaCarrier},
        {"LOCAL", NetworkReachability::ViaLocalArea},
        {"wifi", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(ParseReachability(text), value) << text;
        if (value) {
            EXPECT_EQ(ParseReachability(ReachabilityName(*value)), value);
        }
    }
}

TEST_F(NetworkTest, TheSettingOverridesTheDetectionAndASourceOverridesBoth) {
    Settings::Reset(Json{{"network_reachability", "none"}});
    EXPECT_EQ(Network::Reachability(), NetworkReachability::NotReachable);
    EXPECT_FALSE(Network::IsReachable());
    Settings::Reset(Json{{"network_reachability", "carrier"}});
    EXPECT_EQ(Network::Reachability(), NetworkReachability::ViaCarrier);
    EXPECT_TRUE(Network::IsReachable());

    FixedReachability fake(NetworkReachability::ViaLocalArea);
    Network::SetSource(&fake);
    EXPECT_EQ(Network::Reachability(), NetworkReachability::ViaLocalArea);
    fake.Set(NetworkReachability::NotReachable);
    EXPECT_FALSE(Network::IsReachable());
}

TEST_F(NetworkTest, WithoutOverridesTheInterfacesDecide) {
    // An unknown name parses to no value, so the setting drops out and detection decides as if
    // nothing had been set.
    Settings::Reset(Json{{"network_reachability", "bogus"}});
    const NetworkReachability detected = Network::DetectFromInterfaces();
    EXPECT_NE(detected, NetworkReachability::ViaCarrier);  // a desktop has no carrier
    EXPECT_EQ(Network::Reachability(), detected);
}

}  // namespace
}  // namespace engine
