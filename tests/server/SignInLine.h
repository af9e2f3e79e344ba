#pragma once
// A player's connection to the in-process server for the sign-in tests: it
// keeps every envelope it was sent, skips the pushes every session gets, and
// tells whether it acts for a player.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "TestServer.h"
#include "protocol/Envelope.h"

namespace testing_support {

using engine::Json;
using protocol::MakeEnvelope;

// One connection and everything it has been sent.
struct Line {
    testing_support::WireClient client;
    const protocol::EnvelopeCodec& codec;
    std::vector<Json> seen;

    explicit Line(TestServer& r) : client(r.port()), codec(r.codec) {
        std::string error;
        EXPECT_TRUE(client.Connect(&error)) << error;
    }
    void Send(const Json& envelope) { EXPECT_TRUE(client.Emit("req", *codec.Seal(envelope))); }
    // The next envelope other than the pushes a session gets unasked ("config",
    // maintenance notices, the free coins, balances); nullopt when nothing comes.
    std::optional<Json> Next() {
        for (int i = 0; i < 20; ++i) {
            auto event = client.NextEvent();
            if (!event) return std::nullopt;
            if (event->name != "res") continue;
            std::optional<Json> envelope = codec.Open(event->argument);
            if (!envelope) return std::nullopt;
            seen.push_back(*envelope);
            std::string code = envelope->value("en", "");
            if (code != "config" && code != "Mmn" && code != "Mmr" && code != "BCTR" &&
                code != "update_coins")
                return envelope;
        }
        return std::nullopt;
    }
    std::optional<Json> Ask(const Json& envelope) {
        Send(envelope);
        return Next();
    }
    // Whether this connection acts for a player: collecting the free coins
    // ("CB", answered by "CBR") needs a login.
    bool SignedIn() {
        std::optional<Json> answer = Ask(MakeEnvelope("CB"));
        return answer && (*answer)["en"] == "CBR";
    }
};

inline Json GuestSignupEnvelope(const std::string& device = "device-1") {
    return MakeEnvelope("GuestSignup", {{"ult", "guest"},
                                        {"det", "android"},
                                        {"sno", device},
                                        {"dids", ""},
                                        {"os", ""},
                                        {"ver", 1.0f},
                                        {"speed", 2.5f},
                                        {"dc", ""}});
}

inline Json RelogEnvelope(const Json& userId, const Json& secret) {
    Json data = {{"UserId", userId}, {"det", "android"}, {"tableId", false}, {"speed", 2.5f}};
    if (!secret.is_null()) data["secret"] = secret;
    return MakeEnvelope("RLR", data);
}

inline bool IsRefusal(const std::optional<Json>& answer, std::string_view code,
                      std::string_view message) {
    return answer && (*answer)["en"] == "ERROR" && (*answer)["data"]["code"] == code &&
           (*answer)["data"]["message"] == message;
}

struct Guest {
    std::string id;
    std::string secret;
    Json userData;
};

inline Guest SignUp(Line& line, const std::string& device = "device-1") {
    std::optional<Json> answer = line.Ask(GuestSignupEnvelope(device));
    EXPECT_TRUE(answer && (*answer)["en"] == "user_data") << (answer ? answer->dump() : "none");
    if (!answer || (*answer)["en"] != "user_data") return {};
    const Json& data = (*answer)["data"];
    return {data.value("id", ""), data.value("secret", ""), data};
}

inline Json SocialEnvelope(const std::string& id, const std::string& name, const std::string& email,
                           const std::string& token) {
    return MakeEnvelope("FBSignup", {{"id", id},
                                     {"un", name},
                                     {"email", email},
                                     {"at", token},
                                     {"sno", "device-9"},
                                     {"dids", "push-token-of-the-device"},
                                     {"det", "android"},
                                     {"os", ""},
                                     {"dc", ""},
                                     {"ver", 1.0f},
                                     {"speed", 2.5f},
                                     {"ult", "FBSignup"},
                                     {"prms", ""}});
}

// "RLR" in its social form: the "FBSignup" envelope rides along as "fdata".
inline Json SocialRelogEnvelope(const Json& userId, const Json& secret, const Json& social) {
    Json envelope = RelogEnvelope(userId, secret);
    envelope["data"]["fdata"] = social;
    return envelope;
}

}  // namespace testing_support
