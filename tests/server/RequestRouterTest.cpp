/*
 * Drives the request router without a network: envelopes go straight into Dispatch together with a
 * context that stores the replies. A fixture registers a few handlers that note their calls, so
 * each test can compare what ran with what was answered. The tests cover both carriers: a request
 * that cannot be served gets one error reply, while chat is dropped silently. The player bound to
 * the context decides whether a handler that needs a login runs and for whom it acts. Registration
 * limits, failing handlers and watchers are checked as well.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/Log.h"
#include "protocol/Envelope.h"
#include "server/RequestRouter.h"

namespace {

using engine::Json;
using protocol::Carrier;

// Keeps a session's state in memory. The fields are public so that a test can set the player
// directly instead of going through a login, and replies stay in the order they were sent.
class RecordingContext : public server::RequestContext {
  public:
    const std::string& SessionId() const override { return id; }
    std::optional<std::int64_t> PlayerId() const override { return player; }
    void BindPlayer(std::int64_t playerId) override { player = playerId; }
    void Reply(const Json& envelope) override { replies.push_back(envelope); }

    std::string id = "s1";
    std::optional<std::int64_t> player;
    std::vector<Json> replies;
};

// The handlers capture this object's address, so it has to stay where it was built: a copy's
// router would still write into the original's list. The capture member collects log output for as
// long as the fixture lives.
struct Routed {
    server::RequestRouter router;
    std::vector<std::string> handled;
    engine::log::Capture capture;

    Routed() {
        router.Register("GuestSignup", [this](server::RequestContext& c, const Json& e) {
            handled.push_back(protocol::EventCode(e).value());
            c.BindPlayer(42);
            c.Reply(protocol::MakeEnvelope("user_data", {{"pid", 42}}));
        });
        router.Register("BETLIST", [this](server::RequestContext& c, const Json&) {
            // Dereferences the player without a check, relying on the router to answer "login
            // required" before the handler is reached.
            handled.push_back("BETLIST for " + std::to_string(*c.PlayerId()));
        });
        router.Register("SM",
                        [this](server::RequestContext&, const Json&) { handled.push_back("SM"); });
        // Throws without noting a call, to exercise the router's handling of exceptions.
        router.Register(
            "BCT", [](server::RequestContext&, const Json&) { throw std::runtime_error("boom"); });
    }
};

// Uses EXPECT because the ASSERT macros cannot be used in a function that returns a value; a wrong
// code is reported and the message is still returned for comparison.
std::string ErrorMessage(const Json& reply) {
    EXPECT_EQ(reply["en"], "ERROR");
    return reply["data"]["message"];
}

TEST(RequestRouter, AnswersErrorForWhatItCannotRoute) {
    struct Case {
        Json envelope;
        std::string message;
    };
    // BETLIST and SM do have handlers in the fixture, so their rows show that the router refuses
    // them for the missing login and the wrong carrier, not for want of a handler.
    const Case cases[] = {
        {Json{{"data", Json::object()}}, "no event code"},
        {protocol::MakeEnvelope("NOPE"), "unknown event code"},
        {protocol::MakeEnvelope("betlist"), "unknown event code"},    // codes are exact
        {protocol::MakeEnvelope("FFL"), "unknown event code"},        // no handler yet
        {protocol::MakeEnvelope("user_data"), "unknown event code"},  // a server message
        {protocol::MakeEnvelope("SM"), "unknown event code"},  // a chat code sent as a request
        {protocol::MakeEnvelope("BETLIST"), "login required"},
    };
    for (const auto& c : cases) {
        // A fresh router and context for each row keep calls and replies of one case out of the
        // next.
        Routed r;
        RecordingContext context;
        r.router.Dispatch(context, c.envelope, Carrier::Req);
        // Must stop the test on failure, since the next check reads the first reply.
        ASSERT_EQ(context.replies.size(), 1u) << engine::json::Print(c.envelope);
        EXPECT_EQ(ErrorMessage(context.replies[0]), c.message);
        EXPECT_TRUE(r.handled.empty());
    }
}

TEST(RequestRouter, TheErrorNamesTheCode) {
    Routed r;
    RecordingContext context;
    r.router.Dispatch(context, protocol::MakeEnvelope("NOPE"), Carrier::Req);
    EXPECT_EQ(context.replies.at(0)["data"]["code"], "NOPE");
}

TEST(RequestRouter, LoginBindsThePlayerAndLaterRequestsActForIt) {
    Routed r;
    RecordingContext context;
    r.router.Dispatch(context, protocol::MakeEnvelope("GuestSignup"), Carrier::Req);
    ASSERT_EQ(context.player, 42);
    ASSERT_EQ(context.replies.size(), 1u);
    EXPECT_EQ(context.replies[0]["en"], "user_data");
    // A player id in the body is not the session's player.
    r.router.Dispatch(context, protocol::MakeEnvelope("BETLIST", {{"pid", 7}}), Carrier::Req);
    // The body named player 7, but the handler asks the context, which still holds the 42 bound at
    // login.
    EXPECT_EQ(r.handled.back(), "BETLIST for 42");
}

TEST(RequestRouter, ChatIsFireAndForget) {
    Routed r;
    RecordingContext context;
    // With a player set, the BETLIST below cannot be dropped for a missing login, only for not
    // being a chat code.
    context.player = 1;
    r.router.Dispatch(context, protocol::MakeEnvelope("SM"), Carrier::Chat);
    EXPECT_EQ(r.handled, std::vector<std::string>{"SM"});
    r.router.Dispatch(context, protocol::MakeEnvelope("SM_ADMIN"), Carrier::Chat);  // no handler
    r.router.Dispatch(context, protocol::MakeEnvelope("BETLIST"),
                      Carrier::Chat);  // not a chat code
    r.router.Dispatch(context, Json::object(), Carrier::Chat);
    EXPECT_TRUE(context.replies.empty());
    // Still the one entry from SM: neither the two codes nor the envelope without a code reached a
    // handler.
    EXPECT_EQ(r.handled.size(), 1u);
}

TEST(RequestRouter, AFailingHandlerIsAnsweredAndLogged) {
    Routed r;
    RecordingContext context;
    // Set so that a missing login cannot be the reason for the error reply.
    context.player = 1;
    r.router.Dispatch(context, protocol::MakeEnvelope("BCT"), Carrier::Req);
    ASSERT_EQ(context.replies.size(), 1u);
    EXPECT_EQ(ErrorMessage(context.replies[0]), "server error");
    // The exception's text goes to the log, while the client is told only "server error".
    EXPECT_TRUE(r.capture.Contains("handler of \"BCT\" failed: boom"));
}

TEST(RequestRouter, OnlyCatalogueRequestsCanBeRegistered) {
    server::RequestRouter router;
    engine::log::Capture capture;
    auto noop = [](server::RequestContext&, const Json&) {};
    // Refusal is reported by the return value: a made-up code and a message that only the server
    // sends both give false, and Has does not know the refused code afterwards.
    EXPECT_FALSE(router.Register("MADEUP", noop));
    EXPECT_FALSE(router.Register("user_data", noop));
    EXPECT_TRUE(router.Register("RLR", noop));
    EXPECT_TRUE(router.Has("RLR"));
    EXPECT_FALSE(router.Has("MADEUP"));
}

TEST(RequestRouter, AWatcherHearsARequestAfterItsHandlerAndOnlyWhenItRan) {
    Routed r;
    r.router.Watch("BETLIST", [&](server::RequestContext& c, const Json&) {
        r.handled.push_back("watched for " + std::to_string(*c.PlayerId()));
    });
    // Watching a code does not make it routable: FFL has a watcher but no handler, so dispatching
    // it must leave the list empty.
    r.router.Watch("FFL",
                   [&](server::RequestContext&, const Json&) { r.handled.push_back("FFL"); });
    RecordingContext context;
    r.router.Dispatch(context, protocol::MakeEnvelope("BETLIST"), Carrier::Req);  // no login
    r.router.Dispatch(context, protocol::MakeEnvelope("FFL"), Carrier::Req);      // no handler
    EXPECT_TRUE(r.handled.empty());
    context.player = 5;
    r.router.Dispatch(context, protocol::MakeEnvelope("BETLIST"), Carrier::Req);
    // The order matters here: the handler's entry comes first, then the watcher's, and both see
    // player 5.
    EXPECT_EQ(r.handled, (std::vector<std::string>{"BETLIST for 5", "watched for 5"}));
    engine::log::Capture capture;
    EXPECT_FALSE(r.router.Watch("MADEUP", [](server::RequestContext&, const Json&) {}));
}

}  // namespace
