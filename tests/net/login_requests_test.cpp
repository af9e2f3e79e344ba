// The login requests as they leave the client: fields, their JSON types, the
// nesting of the social re-login, and what reaches the log.
#include <gtest/gtest.h>

#include "core/GS.h"
#include "net/LoginFixture.h"
#include "net/NetworkCheck.h"
#include "net/SocketEventManager.h"
#include "protocol/Envelope.h"

namespace {

using engine::Json;

// Fills gs, login and SessionConstants with known account and device values, then calls the static
// builders of SocketEventManager and checks the JSON they return. The builders read that shared
// state when called, so a test changes the state first and builds the request afterwards.
// StoreSession() adds the saved user id and secret that the re-logins send. The tracking report is
// read back through Sent() instead, because it goes out through a manager object. The speed
// ratings at the end depend on no session and use no fixture.
class LoginRequests : public nettest::LoginFixture {
  protected:
    void SetUp() override {
        // The base set-up has to come first, because the lines below write through gs and login.
        LoginFixture::SetUp();
        gs->TOKEN = "push-token-123456";
        SessionConstants::OSInfo = "Linux 6";
        SessionConstants::DVCInfo = "desktop";
        login->ID = "social-7";
        login->Name = "Alexandrina Smith";
        login->EmailID = "alex@example.com";
        gs->AT = "id-token-abcdefgh";
        gs->PER = "user_friends";
    }
    void TearDown() override {
        // These two are static and outlive the fixture, so without clearing them the device texts
        // would carry over into later tests in the same process.
        SessionConstants::OSInfo.clear();
        SessionConstants::DVCInfo.clear();
        LoginFixture::TearDown();
    }

    // The field names of an envelope's "data", and each one's JSON type.
    static std::map<std::string, Json::value_t> Shape(const Json& envelope) {
        std::map<std::string, Json::value_t> shape;
        // The envelope is const here, so operator[] cannot add a missing "data"; the caller must
        // pass an envelope that has one.
        for (const auto& [key, value] : envelope["data"].items()) shape[key] = value.type();
        return shape;
    }
};

// The JSON library compares 3 and 3.0 as equal, so a value check alone would miss a changed number
// type. Comparing types through Shape keeps "speed" an integer and "ver" a float, and comparing
// the whole map also fails on an added or missing field.
constexpr auto kText = Json::value_t::string;
constexpr auto kNumber = Json::value_t::number_float;
constexpr auto kInteger = Json::value_t::number_integer;
constexpr auto kBool = Json::value_t::boolean;

TEST_F(LoginRequests, RlrCarriesTheStoredIdAndSecret) {
    StoreSession();
    gs->userInfo.ID = "";  // after a restart the profile is gone; the session is not
    // Both flags are set to true beforehand so that the checks below mean something: isCanRejoin
    // has to come out as "tableId" true, and isTournament has to be cleared by the call.
    gs->isCanRejoin = true;
    gs->isTournament = true;
    // 0.1 s is below the 0.25 s step, which gives the "speed" of 3 expected below.
    NetworkCheck::Measured(0.1f);
    Json rlr = SocketEventManager::RLR();
    EXPECT_EQ(rlr["en"], "RLR");
    EXPECT_EQ(Shape(rlr), (std::map<std::string, Json::value_t>{{"UserId", kText},
                                                                {"det", kText},
                                                                {"tableId", kBool},
                                                                {"speed", kInteger},
                                                                {"secret", kText}}));
    EXPECT_EQ(rlr["data"]["UserId"], "42");
    EXPECT_EQ(rlr["data"]["secret"], "issued-secret-42");
    EXPECT_EQ(rlr["data"]["det"], "android");
    EXPECT_EQ(rlr["data"]["tableId"], true);
    EXPECT_EQ(rlr["data"]["speed"], 3);
    EXPECT_FALSE(gs->isTournament);  // building it ends the tournament
}

// With no StoreSession() call, the id falls back to gs->userInfo.ID. The secret still goes out as
// an empty string; a missing field would read as null and fail the comparison.
TEST_F(LoginRequests, WithoutAStoredSessionRlrNamesTheProfileAndNoSecret) {
    gs->userInfo.ID = "profile-9";
    Json rlr = SocketEventManager::RLR();
    EXPECT_EQ(rlr["data"]["UserId"], "profile-9");
    EXPECT_EQ(rlr["data"]["secret"], "");
}

TEST_F(LoginRequests, SocialRelogHasTheSignUpNestedAsAnObject) {
    StoreSession("FB");
    Json frlr = SocketEventManager::FBRLR();
    EXPECT_EQ(frlr["en"], "RLR");
    ASSERT_TRUE(frlr["data"]["fdata"].is_object());
    // "fdata" holds the complete sign-up envelope, with its own "en" and "data", and not just the
    // account fields. The outer "en" stays "RLR", so the nested object is what marks the social
    // variant.
    EXPECT_EQ(frlr["data"]["fdata"], SocketEventManager::FBSignup());
    EXPECT_EQ(frlr["data"]["fdata"]["en"], "FBSignup");
    EXPECT_EQ(frlr["data"]["secret"], "issued-secret-42");
    // The same fields as "RLR" beside it.
    Json plain = SocketEventManager::RLR();
    for (const char* key : {"UserId", "det", "tableId", "speed", "secret"})
        EXPECT_EQ(frlr["data"][key], plain["data"][key]) << key;
}

TEST_F(LoginRequests, SignUpsCarryTheDeviceAndTheAccount) {
    Json fb = SocketEventManager::FBSignup();
    // Only the type of "speed" is checked, since this test makes no measurement that would fix its
    // value.
    EXPECT_EQ(Shape(fb), (std::map<std::string, Json::value_t>{{"id", kText},
                                                               {"un", kText},
                                                               {"email", kText},
                                                               {"at", kText},
                                                               {"sno", kText},
                                                               {"dids", kText},
                                                               {"det", kText},
                                                               {"os", kText},
                                                               {"dc", kText},
                                                               {"ver", kNumber},
                                                               {"speed", kInteger},
                                                               {"ult", kText},
                                                               {"prms", kText}}));
    EXPECT_EQ(fb["data"]["id"], "social-7");
    EXPECT_EQ(fb["data"]["un"], "Alexandri S.");  // the short display form
    EXPECT_EQ(fb["data"]["email"], "alex@example.com");
    EXPECT_EQ(fb["data"]["at"], "id-token-abcdefgh");
    EXPECT_EQ(fb["data"]["sno"], "test-device");
    EXPECT_EQ(fb["data"]["ult"], "FBSignup");
    EXPECT_EQ(fb["data"]["prms"], "user_friends");
    EXPECT_FLOAT_EQ(fb["data"]["ver"].get<float>(), 1.5f);

    Json guest = SocketEventManager::GuestSignUp();
    EXPECT_EQ(guest["en"], "GuestSignup");
    // SetUp has filled in the social account too, so the exact match also proves that "id", "un",
    // "email" and "at" stay out of a guest's request.
    EXPECT_EQ(Shape(guest), (std::map<std::string, Json::value_t>{{"ult", kText},
                                                                  {"det", kText},
                                                                  {"sno", kText},
                                                                  {"dids", kText},
                                                                  {"os", kText},
                                                                  {"ver", kNumber},
                                                                  {"speed", kInteger},
                                                                  {"dc", kText}}));
    EXPECT_EQ(guest["data"]["ult"], "guest");
    EXPECT_EQ(guest["data"]["dids"], "push-token-123456");
    EXPECT_EQ(guest["data"]["os"], "Linux 6");
    EXPECT_EQ(guest["data"]["dc"], "desktop");
}

TEST_F(LoginRequests, UnsetTextsGoOutEmpty) {
    // The builder has to cope with a null login: "id", "un" and "email" then become empty strings,
    // and shortening the absent name must not leave a stray space or full stop.
    login.reset();  // no login data at all
    gs->TOKEN.clear();
    gs->AT.clear();
    SessionConstants::OSInfo.clear();
    Json fb = SocketEventManager::FBSignup();
    for (const char* key : {"id", "un", "email", "at", "dids", "os"}) {
        ASSERT_TRUE(fb["data"][key].is_string()) << key;
        EXPECT_EQ(fb["data"][key], "") << key;
    }
}

TEST_F(LoginRequests, TheLogHidesTheSecretAndTokensAtAnyDepth) {
    StoreSession("FB");
    // The social re-login puts the values at different depths: the secret is directly in "data",
    // while the two tokens sit in the "data" of the envelope nested under "fdata". Searching the
    // printed text finds a leak wherever it is.
    std::string line = engine::json::Print(protocol::MaskedForLog(SocketEventManager::FBRLR()));
    for (const char* secret : {"issued-secret-42", "id-token-abcdefgh", "push-token-123456"})
        EXPECT_EQ(line.find(secret), std::string::npos) << secret << " in " << line;
    EXPECT_NE(line.find("social-7"), std::string::npos);  // the rest is readable
}

TEST_F(LoginRequests, TrackReportIsSentAtOnceWithNumbers) {
    SocketEventManager manager;
    gs->gameMode = GameMode::Online;
    manager.SubmitReportTOFirebase(1, 2, 3);
    // No frame is run between the call and this read, so a report that waited for a later update
    // would leave the list empty.
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["en"], "TRACKREPO");
    // The second argument arrives as "gt" and the third as "exit", so the distinct values 1, 2 and
    // 3 would show up a swap.
    EXPECT_EQ(sent[0]["data"]["gt"], 2);
    for (const char* key : {"start", "comp", "exit"})
        EXPECT_TRUE(sent[0]["data"][key].is_number()) << key;
    EXPECT_EQ(sent[0]["data"]["exit"], 3);
}

TEST(ConnectionSpeed, ResponseTimesRateByTheSteps) {
    struct Case {
        float seconds;
        int speed;
    };
    // A time equal to a step gets the slower rating: 0.249 s gives 3 but 0.25 s gives 2, and 0.99
    // s gives 2 but 1.0 s gives 1. A negative time rates 1, although it is below both steps.
    for (Case c : {Case{0.0f, 3}, Case{0.249f, 3}, Case{0.25f, 2}, Case{0.99f, 2}, Case{1.0f, 1},
                   Case{30.f, 1}, Case{-1.f, 1}})
        EXPECT_EQ(NetworkCheck::SpeedFor(c.seconds), c.speed) << c.seconds;
    // The ratings are static, so an earlier test's measurement could still be there; the object is
    // created before the starting value is checked.
    NetworkCheck check;
    EXPECT_EQ(NetworkCheck::_Speed, 1);  // nothing measured yet
    NetworkCheck::Measured(0.5f);
    EXPECT_EQ(NetworkCheck::_Speed, 2);
    EXPECT_FLOAT_EQ(NetworkCheck::RespTime, 0.5f);
    NetworkCheck::Measured(-2.f);  // a clock that went backwards measures nothing
    EXPECT_FLOAT_EQ(NetworkCheck::RespTime, 0.5f);
}

}  // namespace
