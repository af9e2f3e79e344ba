/*
 * Tests the address rules of Http, the scripted FakeHttp, and CurlHttp against a loopback server.
 * With a client in place, Get returns before its callback runs: the result is posted to a
 * ManualQueue and delivered when the test thread runs that queue. The callbacks therefore write
 * their Seen objects on the test thread, and no lock is needed. Whether the owner is still alive
 * is decided at delivery, not when the request is made.
 */
#include "engine/services/Http.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/services/CurlHttp.h"
#include "engine/services/FakeHttp.h"
#include "engine/services/LoopbackHttpServer.h"
#include "engine/services/ManualQueue.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::LoopbackHttpServer;
using testing_support::ManualQueue;

// Holds what one callback received. The count separates "no answer" from "a failed answer", and
// the thread id shows where delivery took place.
struct Seen {
    int calls = 0;
    HttpResult last;
    std::thread::id thread;
};

// The callback keeps a reference, so `seen` must outlive every delivery that can still reach it.
HttpClient::Done Record(Seen& seen) {
    return [&seen](HttpResult result) {
        ++seen.calls;
        seen.last = std::move(result);
        seen.thread = std::this_thread::get_id();
    };
}

// Installs a client as the process's one for the test.
class CurrentClient {
  public:
    // Remembers the former client and puts it back, so uses can be nested. Declare it after the
    // client it installs; it is then destroyed first, and Http is not left pointing at a dead
    // client.
    explicit CurrentClient(HttpClient* client) : before_(Http::Current()) {
        Http::SetCurrent(client);
    }
    ~CurrentClient() { Http::SetCurrent(before_); }

  private:
    HttpClient* before_;
};

TEST(Http, RefusesAddressesThatAreNotPlainHttpOrHttps) {
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/a", true},
        {"https://example.com:8443/chooseServer?det=android&v=1.2", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"gopher://x", false},
        {"javascript:alert(1)", false},
        {"example.com/no-scheme", false},
        {"http://", false},
        {"http:///path", false},
        {"http://exa mple.com/", false},
        {"http://example.com/\r\nHost: evil", false},
        {"", false},
    };
    for (const auto& [url, allowed] : cases) {
        HttpRequest request;
        request.url = url;
        // Refusal returns a reason, or nothing when the request is acceptable, hence the negation.
        EXPECT_EQ(!Http::Refusal(request).has_value(), allowed) << url;
    }
    HttpRequest longOne;
    // The address is 19 + 9000 = 9019 characters long and is refused for its length alone.
    longOne.url = "http://example.com/" + std::string(9000, 'a');
    EXPECT_TRUE(Http::Refusal(longOne).has_value());
    HttpRequest zeroCap;
    zeroCap.url = "http://example.com/";
    // A cap of zero is refused; it does not mean "no limit".
    zeroCap.maxBytes = 0;
    EXPECT_TRUE(Http::Refusal(zeroCap).has_value());
}

TEST(FakeHttp, AnswersArriveOnTheNextDeliveryOnTheMainThread) {
    ManualQueue main;
    FakeHttp http(main.poster());
    CurrentClient install(&http);
    // The answer is registered under the full address, query string included, and Get below asks
    // for exactly the same one.
    http.RespondOk("https://cfg.test/chooseServer?det=android&v=1", R"({"host":"h","port":"1"})");
    Object owner;
    Seen seen;
    Http::Get("https://cfg.test/chooseServer?det=android&v=1", owner, Record(seen));
    EXPECT_EQ(seen.calls, 0);  // never inside Get
    EXPECT_EQ(main.RunAll(), 1);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.last.ok);
    EXPECT_EQ(seen.last.status, 200);
    EXPECT_EQ(seen.last.text(), R"({"host":"h","port":"1"})");
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
    EXPECT_EQ(http.requests().size(), 1u);
}

TEST(FakeHttp, AnswersForADeadOwnerAreDropped) {
    ManualQueue main;
    FakeHttp http(main.poster());
    CurrentClient install(&http);
    http.RespondOk("http://img.test/a.png", "PNG");
    Seen seen;
    {
        // The owner dies at the end of this block, before the queue runs. The queued task still
        // counts as 1, but the callback is skipped.
        Object owner;
        Http::Get("http://img.test/a.png", owner, Record(seen));
    }
    EXPECT_EQ(main.RunAll(), 1);
    EXPECT_EQ(seen.calls, 0);
}

TEST(FakeHttp, RefusedSchemesMissingAnswersAndOversizedBodiesFail) {
    ManualQueue main;
    FakeHttp http(main.poster());
    CurrentClient install(&http);
    http.RespondOk("http://img.test/big.png", std::string(2000, 'x'));
    // A failure can carry a status and a body as well as an error; the last checks show that all
    // of this reaches the callback.
    HttpResult notFound = HttpResult::Failure("HTTP status 404", 404);
    notFound.body = "missing";
    http.Respond("http://img.test/gone.png", notFound);
    Object owner;
    Seen refused, missing, big, gone;
    Http::Get("file:///etc/passwd", owner, Record(refused));
    Http::Get("http://img.test/none.png", owner, Record(missing));
    HttpRequest capped;
    capped.url = "http://img.test/big.png";
    // The scripted body has 2000 bytes, twice the cap, so the request fails and delivers no
    // partial body.
    capped.maxBytes = 1000;
    Http::Get(capped, owner, Record(big));
    Http::Get("http://img.test/gone.png", owner, Record(gone));
    main.RunAll();
    ASSERT_EQ(refused.calls + missing.calls + big.calls + gone.calls, 4);
    EXPECT_FALSE(refused.last.ok);
    EXPECT_NE(refused.last.error.find("only http and https"), std::string::npos);
    EXPECT_FALSE(missing.last.ok);
    // Status 0 means that there was no HTTP answer at all, unlike the 404 below.
    EXPECT_EQ(missing.last.status, 0);
    EXPECT_FALSE(big.last.ok);
    EXPECT_TRUE(big.last.body.empty());
    EXPECT_NE(big.last.error.find("larger than 1000 bytes"), std::string::npos);
    EXPECT_FALSE(gone.last.ok);
    EXPECT_EQ(gone.last.status, 404);
    EXPECT_EQ(gone.last.body, "missing");
}

TEST(Http, WithoutAClientAGetIsLoggedAndDropped) {
    // With no client the callback is not called even with a failure, so a caller cannot count on
    // being answered.
    CurrentClient none(nullptr);
    Object owner;
    Seen seen;
    log::Capture capture;
    Http::Get("http://cfg.test/", owner, Record(seen));
    EXPECT_TRUE(capture.Contains("no client"));
    EXPECT_EQ(seen.calls, 0);
}

class CurlHttpTest : public ::testing::Test {
  protected:
    // The loopback server must be reached directly, whatever proxy the machine has.
    testing_support::ScopedEnv noProxy{"no_proxy", "127.0.0.1,localhost"};
    // Both spellings are set so that the result does not depend on which one the client reads.
    testing_support::ScopedEnv noProxyUpper{"NO_PROXY", "127.0.0.1,localhost"};

    // Waits for `count` completions posted by the worker and runs them here.
    void Drain(ManualQueue& main, int count) {
        // Completions may arrive in several batches: five of them could come as 2, 2 and 1 and
        // take three passes. If waiting times out, the loop ends and the count check fails.
        int ran = 0;
        while (ran < count && main.WaitForWork()) ran += main.RunAll();
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_EQ(ran, count);
    }
};

TEST_F(CurlHttpTest, FetchesTextAndBytesOverLoopbackAndDeliversOnTheMainThread) {
    // The explicit length of 16 keeps the zero bytes, where a plain C string would end at the
    // first one. With the padding the body has 316 bytes.
    std::string picture = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, '\0');
    LoopbackHttpServer server({
        {"/chooseServer?det=android&v=1.2", {200, R"({"host":"127.0.0.1","port":"9"})", true}},
        {"/avatar.png", {200, picture, true}},
        {"/stream", {200, "no length given", false}},
        {"/broken", {500, "server error page", true}},
    });
    ManualQueue main;
    // The queue is declared before the client and so outlives it, because the client's worker
    // posts into the queue.
    CurlHttp http(main.poster());
    Object owner;
    Seen config, image, stream, broken, missing;
    http.Get({server.Url("/chooseServer?det=android&v=1.2")}, owner.life(), Record(config));
    http.Get({server.Url("/avatar.png")}, owner.life(), Record(image));
    // This answer has no Content-Length, so the client must take the closing of the connection as
    // the end of the body.
    http.Get({server.Url("/stream")}, owner.life(), Record(stream));
    http.Get({server.Url("/broken")}, owner.life(), Record(broken));
    // The server has no entry for this path and answers with its own 404.
    http.Get({server.Url("/nothing")}, owner.life(), Record(missing));
    Drain(main, 5);

    EXPECT_TRUE(config.last.ok);
    EXPECT_EQ(config.last.status, 200);
    EXPECT_EQ(config.last.text(), R"({"host":"127.0.0.1","port":"9"})");
    EXPECT_EQ(config.thread, std::this_thread::get_id());
    EXPECT_TRUE(image.last.ok);
    EXPECT_EQ(image.last.body, picture);  // bytes kept exactly, zero bytes included
    EXPECT_TRUE(stream.last.ok);
    EXPECT_EQ(stream.last.body, "no length given");
    // An error status makes the result a failure even though the transfer worked, and the server's
    // page is still handed over.
    EXPECT_FALSE(broken.last.ok);
    EXPECT_EQ(broken.last.status, 500);
    EXPECT_EQ(broken.last.body, "server error page");
    EXPECT_FALSE(missing.last.ok);
    EXPECT_EQ(missing.last.status, 404);
}

TEST_F(CurlHttpTest, AnswersOverTheSizeCapFail) {
    // Both large bodies have 65536 bytes against a cap of 1000. One announces its size and the
    // other does not, so the cap must also hold while data is arriving. The third body is exactly
    // 1000 bytes, which is still allowed.
    LoopbackHttpServer server({
        {"/declared", {200, std::string(64 * 1024, 'a'), true}},
        {"/undeclared", {200, std::string(64 * 1024, 'b'), false}},
        {"/fits", {200, std::string(1000, 'c'), false}},
    });
    ManualQueue main;
    CurlHttp http(main.poster());
    Object owner;
    Seen declared, undeclared, fits;
    HttpRequest request;
    request.maxBytes = 1000;
    request.url = server.Url("/declared");
    http.Get(request, owner.life(), Record(declared));
    // The same request object is changed while the earlier fetch may still be running, so a
    // started fetch must not depend on it.
    request.url = server.Url("/undeclared");
    http.Get(request, owner.life(), Record(undeclared));
    request.url = server.Url("/fits");
    http.Get(request, owner.life(), Record(fits));
    Drain(main, 3);
    for (const Seen* seen : {&declared, &undeclared}) {
        EXPECT_FALSE(seen->last.ok);
        EXPECT_TRUE(seen->last.body.empty());
        EXPECT_NE(seen->last.error.find("larger than 1000 bytes"), std::string::npos)
            << seen->last.error;
    }
    EXPECT_TRUE(fits.last.ok);
    EXPECT_EQ(fits.last.body.size(), 1000u);
}

TEST_F(CurlHttpTest, RefusedAddressesFailOnTheNextDeliveryWithoutAFetch) {
    ManualQueue main;
    CurlHttp http(main.poster());
    Object owner;
    Seen refused;
    log::Capture capture;
    http.Get({"ftp://127.0.0.1/file"}, owner.life(), Record(refused));
    EXPECT_EQ(refused.calls, 0);  // never inside Get
    // The failure is already queued when Get returns, so no waiting is needed before running the
    // queue.
    EXPECT_EQ(main.RunAll(), 1);
    ASSERT_EQ(refused.calls, 1);
    EXPECT_FALSE(refused.last.ok);
    EXPECT_EQ(refused.last.status, 0);
    EXPECT_TRUE(capture.Contains("only http and https"));
}

TEST_F(CurlHttpTest, AnOwnerThatDiesBeforeDeliveryGetsNothing) {
    LoopbackHttpServer server({{"/a", {200, "A", true}}});
    ManualQueue main;
    CurlHttp http(main.poster());
    Seen seen;
    auto owner = std::make_unique<Object>();
    http.Get({server.Url("/a")}, owner->life(), Record(seen));
    // Waiting first makes sure the answer is queued while the owner lives, so the test covers the
    // gap between arrival and delivery.
    ASSERT_TRUE(main.WaitForWork());
    owner.reset();  // the screen closed while the answer was on its way
    EXPECT_EQ(main.RunAll(), 1);
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(CurlHttpTest, ARefusedConnectionFailsCleanly) {
    int port = 0;
    {
        LoopbackHttpServer server({});
        port = std::stoi(server.Url("").substr(std::string("http://127.0.0.1:").size()));
    }
    ManualQueue main;
    CurlHttp http(main.poster());
    Object owner;
    Seen seen;
    http.Get({"http://127.0.0.1:" + std::to_string(port) + "/"}, owner.life(), Record(seen));
    Drain(main, 1);
    EXPECT_FALSE(seen.last.ok);
    // No HTTP answer was received, so the status stays 0 and the reason is found in the error
    // text.
    EXPECT_EQ(seen.last.status, 0);
    EXPECT_FALSE(seen.last.error.empty());
}

}  // namespace
}  // namespace engine
