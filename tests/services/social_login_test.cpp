// The desktop social sign-in: what it asks the provider and how each answer
// reaches the login screen.
#include <gtest/gtest.h>

#include "engine/Json.h"
#include "engine/services/Http.h"
#include "services/SocialLogin.h"

namespace {

// Keeps each request; the test answers it.
class HeldHttp : public engine::HttpClient {
  public:
    // Stores the request and the callback and returns without calling back, so a test decides
    // when, and whether, the answer comes.
    void Get(engine::HttpRequest request, engine::Life owner, Done done) override {
        requests.push_back(request);
        pending.push_back({std::move(owner), std::move(done)});
    }
    // Answers the oldest request still waiting; there must be one. The entry is taken off the list
    // before the callback runs, so a callback that sends another request cannot disturb it. If the
    // owner is gone, the answer is dropped.
    void Answer(engine::HttpResult result) {
        auto [owner, done] = std::move(pending.front());
        pending.erase(pending.begin());
        if (engine::Alive(owner)) done(std::move(result));
    }
    // Keeps growing for the whole test, while pending holds only the requests not answered yet.
    std::vector<engine::HttpRequest> requests;
    std::vector<std::pair<engine::Life, Done>> pending;
};

// Installs the held client for each test and takes it out again before the fixture, and the client
// with it, is destroyed.
class DesktopSocialLogin : public ::testing::Test {
  protected:
    void SetUp() override { engine::Http::SetCurrent(&http); }
    void TearDown() override { engine::Http::SetCurrent(nullptr); }

    // Runs one sign-in from request to answer. Nothing else may be waiting, since Answer serves
    // the oldest request first, and the callback writes into a local variable, so the answer must
    // arrive before the return.
    std::optional<SocialSignInResult> SignInAnswered(engine::HttpResult answer) {
        std::optional<SocialSignInResult> got;
        provider->SignIn("Ada", "ada@example.com", owner,
                         [&](SocialSignInResult r) { got = std::move(r); });
        EXPECT_FALSE(got) << "answered inside the call";
        http.Answer(std::move(answer));
        return got;
    }

    HeldHttp http;
    engine::Object owner;
    // Made together with the fixture, before SetUp installs the client, so the provider has to
    // look the client up later, when it signs in. Declared last, it is destroyed before the owner
    // and the client.
    std::unique_ptr<SocialLogin> provider = MakeDesktopSocialLogin("https://auth.test/dev-social");
};

TEST_F(DesktopSocialLogin, PostsTheNameAndAddressToTheTokenAddress) {
    ASSERT_TRUE(provider->IsConfigured());
    // The quotes in the name check that the body is escaped properly. The body is parsed before it
    // is compared, so spacing and key order do not matter.
    provider->SignIn("Ada \"L\"", "ada@example.com", owner, [](SocialSignInResult) {});
    ASSERT_EQ(http.requests.size(), 1u);
    const engine::HttpRequest& request = http.requests[0];
    EXPECT_EQ(request.url, "https://auth.test/dev-social/token");  // the slash added once
    ASSERT_TRUE(request.postBody);
    EXPECT_EQ(engine::json::Parse(*request.postBody),
              engine::Json({{"name", "Ada \"L\""}, {"email", "ada@example.com"}}));
    EXPECT_EQ(request.contentType, "application/json");
}

TEST_F(DesktopSocialLogin, EachAnswerBecomesAnAccountOrAReason) {
    struct Case {
        const char* name;
        engine::HttpResult answer;
        bool signedIn;
        const char* reason;  // part of the reason shown
    };
    auto ok = [](const char* body) {
        engine::HttpResult r;
        r.ok = true;
        r.status = 200;
        r.body = body;
        return r;
    };
    // The account and the four unreadable answers all come with status 200, so there the body
    // alone decides. A missing token or a number as the id is enough to lose the whole account.
    const Case cases[] = {
        {"account", ok(R"({"id":"s1","name":"Ada","email":"ada@example.com","id_token":"t.s"})"),
         true, ""},
        {"no connection", engine::HttpResult::Failure("connect refused"), false,
         "cannot be reached"},
        {"refusal with its reason", engine::HttpResult::Failure("HTTP status 400", 400), false,
         "refused"},
        {"garbled", ok("<html>"), false, "cannot read"},
        {"token missing", ok(R"({"id":"s1","name":"Ada","email":"a@b"})"), false, "cannot read"},
        {"id not text", ok(R"({"id":7,"name":"Ada","email":"a@b","id_token":"t"})"), false,
         "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = SignInAnswered(c.answer);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->account.has_value(), c.signedIn);
        EXPECT_NE(result->error.find(c.reason), std::string::npos) << result->error;
    }
    // The provider's own words when it gives them.
    engine::HttpResult bad = engine::HttpResult::Failure("HTTP status 400", 400);
    // The same status 400 as in the table, now with a body: its error text replaces the general
    // wording and must arrive unchanged.
    bad.body = R"({"error":"the e-mail address is not valid"})";
    EXPECT_EQ(SignInAnswered(bad)->error, "the e-mail address is not valid");
}

TEST_F(DesktopSocialLogin, AGoneOwnerHearsNothingAndNoAddressIsNotSetUp) {
    bool called = false;
    {
        // Dies at the closing brace with its request still waiting. The provider must have passed
        // this owner on to the client, as that is what lets Answer drop the late reply.
        engine::Object gone;
        provider->SignIn("Ada", "ada@example.com", gone,
                         [&](SocialSignInResult) { called = true; });
    }
    http.Answer(engine::HttpResult::Failure("late"));
    EXPECT_FALSE(called);

    size_t asked = http.requests.size();
    auto none = MakeDesktopSocialLogin("");
    EXPECT_FALSE(none->IsConfigured());
    std::optional<SocialSignInResult> result;
    // Without an address the callback runs inside the call, unlike the configured provider, which
    // waits for the client. The result is therefore checked with no Answer in between, and the
    // request count must stay the same.
    none->SignIn("Ada", "a@b", owner, [&](SocialSignInResult r) { result = std::move(r); });
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->account);
    EXPECT_EQ(http.requests.size(), asked);  // nothing asked
}

}  // namespace
