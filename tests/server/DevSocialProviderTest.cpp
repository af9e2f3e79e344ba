// The development social provider: its tokens on a hand clock, the bodies it
// refuses, the names it keeps, its route on the game server's own port, and
// "FBSignup"/"FRLR" with its tokens over real sockets.

#include <gtest/gtest.h>

#include "SignInLine.h"
#include "TestServer.h"
#include "protocol/Base64.h"
#include "server/DevSocialProvider.h"
#include "server/PlayerName.h"

namespace {

using engine::Json;
using protocol::MakeEnvelope;
using server::DevSocialProvider;
using testing_support::IsRefusal;
using testing_support::Line;
using testing_support::SocialEnvelope;
using testing_support::SocialRelogEnvelope;
using Running = testing_support::TestServer;

// The starting time of the hand-driven clocks. Tests that talk to a running server use the real
// time instead.
constexpr std::int64_t kNow = 1'700'000'000;

// Standard Base64 turned into the URL form: padding dropped, '+' made '-' and '/' made '_'. The
// bytes FF FF give "//8=" and so "__8". It is needed to put together a token by hand whose claims
// do not match its signature.
std::string Base64Url(std::string_view bytes) {
    std::string text = protocol::EncodeBase64(bytes);
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

// The provider reads `now` through a captured `this` at each call, so setting p.now moves its
// clock. A copy of the struct would still read the original's clock, so it should stay where it
// was made.
struct HandProvider {
    std::int64_t now = kNow;
    DevSocialProvider provider{"key-for-tests", [this] { return now; }};

    // A token from the provider's own route.
    server::ProviderAnswer Ask(const std::string& name, const std::string& email) {
        return provider.AnswerTokenRequest(Json{{"name", name}, {"email", email}}.dump());
    }
};

TEST(DevSocialProvider, ItsTokensVerifyForTheirIdUntilTheyExpire) {
    HandProvider p;
    // The name arrives with tags and outer spaces, the address with a trailing space and capitals.
    // The tags and spaces go, the address keeps its capitals, and the id comes from its lower-case
    // form.
    server::ProviderAnswer answer = p.Ask("  <color=#ff0000>Zoë</color> ", "Zoe@Example.com ");
    ASSERT_EQ(answer.status, 200) << answer.body.dump();
    const std::string id = answer.body["id"];
    const std::string token = answer.body["id_token"];
    EXPECT_EQ(id, DevSocialProvider::IdFor("zoe@example.com"));
    EXPECT_EQ(id.rfind("dev-", 0), 0u);
    EXPECT_EQ(answer.body["name"], "Zoë");
    EXPECT_EQ(answer.body["email"], "Zoe@Example.com");

    auto identity = p.provider.Verify(token, id);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->id, id);
    EXPECT_EQ(identity->name, "Zoë");
    EXPECT_EQ(identity->email, "Zoe@Example.com");
    // The expiry second itself is already too late: the token holds at kLifetimeSeconds - 1 and is
    // refused at kLifetimeSeconds.
    p.now = kNow + DevSocialProvider::kLifetimeSeconds - 1;
    EXPECT_TRUE(p.provider.Verify(token, id));
    p.now = kNow + DevSocialProvider::kLifetimeSeconds;
    EXPECT_FALSE(p.provider.Verify(token, id));
}

TEST(DevSocialProvider, RefusesTokensItDidNotSignOrNotForThisId) {
    HandProvider p;
    const std::string id = DevSocialProvider::IdFor("a@b.c");
    const std::string token = p.provider.IssueToken({id, "A", "a@b.c"});
    // A token is the encoded claims, a dot and the signature, so everything after the first dot
    // can be put behind other claims.
    const std::string signature = token.substr(token.find('.') + 1);
    DevSocialProvider other("another-key", [] { return kNow; });
    // A complete set that passes as it stands, so a case that changes one claim can be refused
    // only because of that claim.
    Json claims = {{"sub", id},   {"name", "A"},      {"email", "a@b.c"}, {"aud", "tt-dev-social"},
                   {"iat", kNow}, {"exp", kNow + 600}};
    // Works on a copy, so the changes of one case do not reach the next.
    auto with = [&](const char* key, Json value) {
        Json changed = claims;
        changed[key] = std::move(value);
        return changed;
    };
    std::string flipped = token;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    // Apart from the fault a case names, its other parts are kept right. The changed claims, for
    // example, come with the claimed id "dev-mine" that matches their new sub, which leaves the
    // old signature as the reason to refuse. The expiry as text holds a valid time, so only its
    // type is wrong.
    const struct {
        const char* what;
        std::string token;
        std::string claimedId;
    } cases[] = {
        {"an empty token", "", id},
        {"no claimed id", token, ""},
        {"another player's id", token, DevSocialProvider::IdFor("b@b.c")},
        {"another key's signature", other.IssueToken({id, "A", "a@b.c"}), id},
        {"a changed signature", flipped, id},
        {"claims changed under the old signature",
         Base64Url(with("sub", "dev-mine").dump()) + "." + signature, "dev-mine"},
        {"no signature", token.substr(0, token.find('.')), id},
        {"three parts", token + ".x", id},
        {"another audience", p.provider.Sign(with("aud", "elsewhere")), id},
        {"an expiry as text", p.provider.Sign(with("exp", std::to_string(kNow + 600))), id},
        {"issued in the future", p.provider.Sign(with("iat", kNow + 3600)), id},
        {"no name", p.provider.Sign([&] {
             Json c = claims;
             c.erase("name");
             return c;
         }()),
         id},
        {"a payload that is a list", p.provider.Sign(Json::array({id})), id},
        {"far too long", token + std::string(DevSocialProvider::kLongestToken, 'A'), id},
    };
    EXPECT_TRUE(p.provider.Verify(p.provider.Sign(claims), id));  // the claims themselves pass
    for (const auto& c : cases) EXPECT_FALSE(p.provider.Verify(c.token, c.claimedId)) << c.what;
}

TEST(DevSocialProvider, AnswersABadBodyWith400) {
    HandProvider p;
    // First bodies that are not a JSON object, then missing fields, fields of the wrong type, a
    // name with nothing left once its tags and spaces are gone, and malformed addresses.
    const char* bodies[] = {
        "",
        "not json",
        "[]",
        R"("name")",
        R"({"name":"A"})",
        R"({"email":"a@b.c"})",
        R"({"name":5,"email":"a@b.c"})",
        R"({"name":"A","email":["a@b.c"]})",
        R"({"name":"<b></b>  ","email":"a@b.c"})",
        R"({"name":"A","email":"nobody"})",
        R"({"name":"A","email":"a@@b.c"})",
        R"({"name":"A","email":"a b@c.d"})",
        R"({"name":"A","email":"@b.c"})",
        R"({"name":"A","email":"a@"})",
        R"({"name":"A","email":"<a@b.c>"})",
    };
    for (const char* body : bodies) {
        server::ProviderAnswer answer = p.provider.AnswerTokenRequest(body);
        EXPECT_EQ(answer.status, 400) << body;
        EXPECT_TRUE(answer.body["error"].is_string()) << body;
    }
    // Opens 100,000 nested lists and closes none: the body must be answered like any other bad
    // one, without using up the stack.
    std::string deep(100'000, '[');
    EXPECT_EQ(p.provider.AnswerTokenRequest(deep).status, 400);
}

TEST(DevSocialProvider, TheIdIsStableForAnAddressWhateverTheKey) {
    DevSocialProvider one("key-1", [] { return kNow; });
    // Key and clock both differ from the first provider's, so equal ids show that neither goes
    // into them.
    DevSocialProvider two("key-2", [] { return kNow + 99; });
    // Goes through the token request rather than IdFor, so the trimming and lower-casing of the
    // address are tested too.
    auto idOf = [](DevSocialProvider& p, const std::string& email) {
        return p.AnswerTokenRequest(Json{{"name", "A"}, {"email", email}}.dump()).body["id"];
    };
    EXPECT_EQ(idOf(one, "Zoe@Example.com"), idOf(two, " zoe@example.COM"));
    EXPECT_NE(idOf(one, "zoe@example.com"), idOf(one, "zoe@example.org"));
}

TEST(PlayerName, TagsControlsAndLengthAreTakenOut) {
    // In "a < b > c" the part "< b >" goes as a tag and the two spaces around it become one, while
    // the lone '<' of "1 < 2" is simply dropped. Each invalid byte becomes one replacement
    // character. Twenty x, a space and eleven y make the 32 characters that are kept. The literals
    // are split after \x7f and \xfe because the letters that follow are hex digits and would be
    // read as part of the escape.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Zoë", "Zoë"},
        {"<color=#ff0000>Red</color> Baron", "Red Baron"},
        {"<b><size=90>Big</size></b>", "Big"},
        {"a < b > c", "a c"},
        {"1 < 2", "1 2"},
        {"<<b>>x", "x"},
        {"  two\t\nlines  ", "two lines"},
        {"tab\x01\x7f"
         "bell",
         "tab bell"},
        {"\xff\xfe"
         "bad",
         "\xEF\xBF\xBD\xEF\xBF\xBD"
         "bad"},
        {std::string(40, 'x'), std::string(32, 'x')},
        {std::string(20, 'x') + " " + std::string(20, 'y'),
         std::string(20, 'x') + " " + std::string(11, 'y')},
        // Cut by characters, never inside one: 33 two-byte letters keep 32.
        {[] {
             // 66 bytes in, 64 out: a limit counted in bytes would already cut after 16 letters.
             std::string s;
             for (int i = 0; i < 33; ++i) s += "é";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 32; ++i) s += "é";
             return s;
         }()},
        {"<noparse></noparse>", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(server::CleanPlayerName(c.in), c.out) << c.in;
}

// ---- on the game server ---------------------------------------------------

TEST(DevSocialProvider, TheTokenRouteIsThereOnlyWhenTheProviderIsOn) {
    {
        // Default settings leave the provider off, and the route then answers as any unknown path
        // does.
        Running off;
        auto answer = testing_support::HttpSend(off.port(), "POST", "/dev-social/token",
                                                R"({"name":"A","email":"a@b.c"})");
        EXPECT_EQ(answer.status, 404) << answer.error;
    }
    // On the game server's own TLS port.
    Running on(Json{{"dev_social_provider", true}, {"plain", false}});
    // With "plain" off the port speaks TLS, so each request needs the server's CA file to verify
    // the connection.
    const std::string ca = on.server->CaFile();
    auto good = testing_support::HttpSend(on.port(), "POST", "/dev-social/token",
                                          R"({"name":"A","email":"a@b.c"})", ca);
    ASSERT_EQ(good.status, 200) << good.error << good.body;
    Json body = Json::parse(good.body);
    for (const char* key : {"id", "name", "email", "id_token"})
        EXPECT_TRUE(body[key].is_string()) << key;
    auto bad = testing_support::HttpSend(on.port(), "POST", "/dev-social/token", "{", ca);
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(Json::parse(bad.body)["error"].is_string());
    // 405 and not 404: the path is known, but it takes only POST.
    EXPECT_EQ(testing_support::HttpGet(on.port(), "/dev-social/token", ca).status, 405);
}

struct SocialServer {
    // Traffic logging is on so that the log test at the end has every message to search.
    Running r{Json{{"dev_social_provider", true}, {"log_traffic", true}}};

    // What the client gets from the provider's route.
    Json Token(const std::string& name, const std::string& email) {
        auto answer = testing_support::HttpSend(r.port(), "POST", "/dev-social/token",
                                                Json{{"name", name}, {"email", email}}.dump());
        EXPECT_EQ(answer.status, 200) << answer.error << answer.body;
        // Parsing without exceptions: a body that is not JSON gives a discarded value, and the
        // test fails on its checks instead of being ended by a throw.
        return Json::parse(answer.body, nullptr, false);
    }
    // A provider that signs as the server's does, on a clock of its own.
    DevSocialProvider SignerAt(std::int64_t at) {
        // Reads the signing key from the running server's storage, so that only the clock differs.
        // `at` is captured by value because the returned provider outlives this call.
        return DevSocialProvider(DevSocialProvider::KeyFrom(r.server->storage()),
                                 [at] { return at; });
    }
};

TEST(DevSocialProvider, SignsInASocialAccountAndItsSecretSignsItInAgain) {
    SocialServer s;
    Json token = s.Token("<color=#ff0000>Zoë</color>", "zoe@example.com");
    std::string id = token["id"];
    Line first(s.r);
    // The client sends the raw name with its tags, and the account must still end up with the
    // cleaned one.
    std::optional<Json> answer = first.Ask(
        SocialEnvelope(id, "<color=#ff0000>Zoë</color>", "zoe@example.com", token["id_token"]));
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)["en"], "user_data") << answer->dump();
    const Json& data = (*answer)["data"];
    EXPECT_EQ(data["ult"], "FBSignup");
    EXPECT_EQ(data["un"], "Zoë");
    std::string player = data["id"];
    std::string secret = data["secret"];
    EXPECT_TRUE(first.SignedIn());

    // The secret alone signs it in on a new connection, the older one is told.
    Line second(s.r);
    answer = second.Ask(testing_support::RelogEnvelope(player, secret));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["data"]["id"], player);
    // A sign-in by secret issues no new one, so the client goes on using the secret it has.
    EXPECT_FALSE((*answer)["data"].contains("secret"));
    // The notice arrives unasked on the first connection, so it is read with Next instead of Ask.
    std::optional<Json> notice = first.Next();
    ASSERT_TRUE(notice);
    EXPECT_EQ((*notice)["en"], "AnotherLogin");

    // Signing in again with a new token finds the same account and issues a
    // new secret; the old one stops working.
    Json again = s.Token("Someone Else", "ZOE@example.com");
    Line third(s.r);
    // The new token was requested under another name and with other capitals, and the address is
    // left empty here. The id still leads to the same account.
    answer = third.Ask(SocialEnvelope(again["id"], "Someone Else", "", again["id_token"]));
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["data"]["id"], player);
    EXPECT_EQ((*answer)["data"]["un"], "Zoë");  // a known account keeps its name
    EXPECT_NE((*answer)["data"]["secret"], secret);
    // The secret replaced just above is tried on a connection of its own, where no earlier sign-in
    // could hide the refusal.
    Line fourth(s.r);
    EXPECT_TRUE(IsRefusal(fourth.Ask(testing_support::RelogEnvelope(player, secret)), "RLR",
                          "not signed in"));
}

TEST(DevSocialProvider, RefusedTokensSignNobodyIn) {
    SocialServer s;
    const std::string id = DevSocialProvider::IdFor("a@b.c");
    // The running server checks expiry by real time, so kNow would not do here.
    const std::int64_t now = std::time(nullptr);
    Json valid = s.Token("A", "a@b.c");
    DevSocialProvider stranger("not-the-servers-key", [now] { return now; });
    // The expired token carries the server's own signature, so its age is the only fault. The
    // stranger's token is the reverse, fresh but signed with another key. The third is wholly
    // valid but claims someone else's id.
    const struct {
        const char* what;
        std::string claimedId;
        std::string token;
    } cases[] = {
        {"an expired token", id, s.SignerAt(now - 3600).IssueToken({id, "A", "a@b.c"})},
        {"a forged signature", id, stranger.IssueToken({id, "A", "a@b.c"})},
        {"sub is not the id", DevSocialProvider::IdFor("b@b.c"), valid["id_token"]},
        {"an empty token", id, ""},
    };
    for (const auto& c : cases) {
        Line line(s.r);
        Json social = SocialEnvelope(c.claimedId, "A", "a@b.c", c.token);
        // The same connection is used again right after this, so a refusal has to leave it open
        // and able to take another request.
        EXPECT_TRUE(IsRefusal(line.Ask(social), "FBSignup", "social sign-in refused")) << c.what;
        // The same inside "FRLR" with no usable secret.
        EXPECT_TRUE(
            IsRefusal(line.Ask(SocialRelogEnvelope("", "", social)), "RLR", "not signed in"))
            << c.what;
        EXPECT_FALSE(line.SignedIn()) << c.what;
    }
    // With no provider on, even a token the server would have signed is refused.
    Running plain;
    Line line(plain);
    // Signed with the key from this server's storage and not yet expired, so the provider being
    // off is the only reason left to refuse it.
    std::string token =
        DevSocialProvider(DevSocialProvider::KeyFrom(plain.server->storage()), [now] {
            return now;
        }).IssueToken({id, "A", "a@b.c"});
    EXPECT_TRUE(IsRefusal(line.Ask(SocialEnvelope(id, "A", "a@b.c", token)), "FBSignup",
                          "social sign-in refused"));
}

TEST(DevSocialProvider, TheSocialRelogTriesTheSecretFirstThenTheToken) {
    SocialServer s;
    // A guest's reconnect button sends the social form with empty social fields.
    Line guestLine(s.r);
    testing_support::Guest guest = testing_support::SignUp(guestLine);
    Line back(s.r);
    std::optional<Json> answer =
        back.Ask(SocialRelogEnvelope(guest.id, guest.secret, SocialEnvelope("", "", "", "")));
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)["en"], "user_data");
    EXPECT_EQ((*answer)["data"]["id"], guest.id);
    EXPECT_EQ((*answer)["data"]["ult"], "guest");
    EXPECT_FALSE((*answer)["data"].contains("secret"));

    // A social player whose stored secret is gone signs in by the token, and
    // gets a secret again.
    Json token = s.Token("B", "b@b.c");
    Line social(s.r);
    // The other way round: empty id and secret leave only the token.
    answer = social.Ask(
        SocialRelogEnvelope("", "", SocialEnvelope(token["id"], "B", "b@b.c", token["id_token"])));
    ASSERT_TRUE(answer);
    ASSERT_EQ((*answer)["en"], "user_data") << answer->dump();
    EXPECT_EQ((*answer)["data"]["ult"], "FBSignup");
    EXPECT_TRUE((*answer)["data"]["secret"].is_string());
}

TEST(DevSocialProvider, SecretsAndTokensNeverReachTheLog) {
    SocialServer s;  // logs every message
    Line line(s.r);
    testing_support::Guest guest = testing_support::SignUp(line);
    Json token = s.Token("C", "c@b.c");
    const std::string idToken = token["id_token"];
    Line social(s.r);
    // Carries a valid secret and a valid token in one message, so both pass through the log, the
    // token inside the nested envelope.
    std::optional<Json> answer = social.Ask(SocialRelogEnvelope(
        guest.id, guest.secret, SocialEnvelope(token["id"], "C", "c@b.c", idToken)));
    ASSERT_TRUE(answer);
    Line direct(s.r);
    // A direct social sign-in makes the server issue a secret, which adds an outgoing one to the
    // search below.
    answer = direct.Ask(SocialEnvelope(token["id"], "C", "c@b.c", idToken));
    ASSERT_TRUE(answer);
    std::string issued = (*answer)["data"]["secret"];
    // Guards the checks that follow: in an empty log nothing would be found and they would all
    // pass.
    ASSERT_TRUE(s.r.capture.Contains("fdata"));  // the nested envelope was logged
    // The part of the token after the dot is searched for by itself, so hiding only its beginning
    // would not be enough.
    for (const std::string& secret : {guest.secret, idToken, idToken.substr(idToken.find('.') + 1),
                                      issued, std::string("push-token-of-the-device")})
        EXPECT_FALSE(s.r.capture.Contains(secret)) << secret;
    // The fields themselves must still be logged with their values starred out, which shows the
    // values were masked and the messages not simply left out.
    EXPECT_TRUE(s.r.capture.Contains("\"secret\":\"****\""));
    EXPECT_TRUE(s.r.capture.Contains("\"at\":\"****\""));
    EXPECT_TRUE(s.r.capture.Contains("\"dids\":\"****\""));
}

}  // namespace
