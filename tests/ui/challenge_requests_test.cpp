// The wire forms of the matchmaking and challenge requests.

#include <gtest/gtest.h>

#include "ui/ChallengeRequests.h"
#include "ui/ServerRequests.h"

namespace {

using engine::Json;

// One request as built, next to the JSON it has to equal; the name labels a failure.
struct WireCase {
    const char* name;
    Json envelope;
    Json expected;
};

TEST(ChallengeRequests, WireForms) {
    // The reply to a challenge takes its id, set count and stake from here; the challenger's name
    // is not sent.
    HTHRequestInfo challenge{"Sam", "c-42", "3", "250"};
    // Has to be set before the table, because the requests read the speed while they are being
    // built.
    ServerRequests::connectionSpeed = [] { return 1; };
    // Set counts and stakes go out as strings even where the caller passes numbers, while speed
    // stays a number. The "CFPR" request comes in two forms, with the set count for the lobby and
    // without it for a match.
    const WireCase cases[] = {
        {"PR", requests::PR(3, 100),
         Json::parse(R"({"en":"PR","data":{"speed":1,"type":"3","coins":"100"}})")},
        {"PR large stake", requests::PR(1, 12345678.f),
         Json::parse(R"({"en":"PR","data":{"speed":1,"type":"1","coins":"12345678"}})")},
        {"HSFC", requests::HSFC(), Json::parse(R"({"en":"HSFC","data":{}})")},
        {"FR", requests::FR("f-1", 5, 1000),
         Json::parse(
             R"({"en":"FR","data":{"rUserId":"f-1","speed":1,"type":"5","coins":"1000"}})")},
        {"FPR", requests::FPR("o-9", 1, 100),
         Json::parse(
             R"({"en":"FPR","data":{"rUserId":"o-9","type":"1","coins":"100","speed":1}})")},
        {"AFPR", requests::AFPR(challenge),
         Json::parse(
             R"({"en":"AFPR","data":{"rUserId":"c-42","speed":1,"type":"3","coins":"250"}})")},
        {"CFPR lobby", requests::CFPR("c-42", "3"),
         Json::parse(R"({"en":"CFPR","data":{"rUserId":"c-42","type":"3"}})")},
        {"CFPR match", requests::CFPR("c-42"),
         Json::parse(R"({"en":"CFPR","data":{"rUserId":"c-42"}})")},
        {"MESSAGE", requests::MESSAGE("u-1"),
         Json::parse(R"({"en":"MESSAGE","data":{"rUserId":"u-1"}})")},
        {"BRB", requests::BRB("u-1"), Json::parse(R"({"en":"BRB","data":{"rUserId":"u-1"}})")},
    };
    for (const WireCase& c : cases) EXPECT_EQ(c.envelope, c.expected) << c.name;
    // The hook is static and would otherwise carry over into later tests.
    ServerRequests::connectionSpeed = nullptr;
}

TEST(ChallengeRequests, TheSpeedIsTheConnectionsAndAJsonNumber) {
    ServerRequests::connectionSpeed = [] { return 4; };
    Json pr = requests::PR(1, 100);
    EXPECT_TRUE(pr["data"]["speed"].is_number_integer());
    EXPECT_EQ(pr["data"]["speed"], 4);
    ServerRequests::connectionSpeed = nullptr;
    // Without a hook the speed falls back to 1, which is also what the fixture-based tests see in
    // their requests.
    EXPECT_EQ(requests::PR(1, 100)["data"]["speed"], 1);
}

TEST(ServerRequestsTest, StakesAreWrittenInGeneralDecimalForm) {
    EXPECT_EQ(ServerRequests::StakeText(100), "100");
    EXPECT_EQ(ServerRequests::StakeText(1234567), "1234567");
    // A float still holds this value exactly, being below 2^24 = 16777216, so each digit of the
    // text can be relied on.
    EXPECT_EQ(ServerRequests::StakeText(12345678), "12345678");  // not 1.234568e+07
    EXPECT_EQ(ServerRequests::StakeText(0), "0");
    // Negative, not-a-number and infinite stakes all become "0", so the text is a plain number in
    // these cases too.
    EXPECT_EQ(ServerRequests::StakeText(-100), "0");
    EXPECT_EQ(ServerRequests::StakeText(std::numeric_limits<float>::quiet_NaN()), "0");
    EXPECT_EQ(ServerRequests::StakeText(std::numeric_limits<float>::infinity()), "0");
}

TEST(ServerRequestsTest, WithoutAConnectionNothingReachesTheSink) {
    std::vector<Json> delivered;
    // The sink refers to a local list, so it must be taken out again before this test returns.
    ServerRequests::SetSink([&delivered](const Json& e) { delivered.push_back(e); });
    ServerRequests::StartRecording();
    ServerRequests::isConnected = [] { return false; };
    ServerRequests::Send(ServerRequests::Envelope("REFBAT"));
    EXPECT_TRUE(delivered.empty());
    // Recording happens even when the connection is down. A recorded request therefore shows that
    // a send was asked for, not that it was delivered.
    EXPECT_EQ(ServerRequests::recorded().size(), 1u);
    ServerRequests::isConnected = [] { return true; };
    ServerRequests::Send(ServerRequests::Envelope("REFBAT"));
    // One delivery, not two: the request sent while disconnected was dropped and is not sent later
    // when the connection returns.
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], Json::parse(R"({"en":"REFBAT","data":{}})"));
    ServerRequests::isConnected = nullptr;
    ServerRequests::SetSink(nullptr);
    ServerRequests::StopRecording();
}

}  // namespace
