// The administrator's switches: who may use them, what each maintenance
// switch tells the sessions and what the web configuration then answers, and
// the cut of one player's connection.

#include <gtest/gtest.h>

#include "FakeLink.h"
#include "engine/Log.h"
#include "server/AdminRoutes.h"
#include "server/SessionHub.h"

namespace {

using engine::Json;
using server::AdminRequest;

// Drives the administrator's routes in one process and checks an effect wherever it should show.
// An Admin ties the routes, the session hub and the web configuration to one shared Maintenance,
// with session s1 already signed in as player 7. A request goes straight to Answer, and the tests
// then compare the response, what the fake link recorded and what /chooseServer returns. Where a
// request comes from is a flag in the request itself, so a test can play a remote caller.
const std::string kToken = "admin-token-for-tests-0123456789";

// The order of the members matters: admin is built from maintenance and hub, and web from
// settings, so those stand above them. The log capture comes first and is in place before the
// others are constructed.
struct Admin {
    engine::log::Capture capture;
    server::Maintenance maintenance;
    server::SessionHub hub;
    std::shared_ptr<testing_support::FakeLink> link = std::make_shared<testing_support::FakeLink>();
    server::AdminRoutes admin{kToken, maintenance, hub};
    server::ServerSettings settings =
        server::SettingsFromJson(
            {{"aes_key", "0123456789abcdef0123456789abcdef"}, {"aes_iv", "0123456789abcdef"}})
            .settings;
    server::WebRoutes web{settings, 8443};

    Admin() {
        hub.Add("s1", link);
        hub.BindPlayer("s1", 7);
        // Gives the web side the same Maintenance that admin switches; the m_mode checks depend on
        // this link.
        web.SetMaintenance(&maintenance);
    }
    // The defaults form a request that passes the access checks, so a test spells out just the
    // part it wants wrong. The result is dereferenced unchecked, which holds because this path is
    // one the routes answer themselves.
    server::WebResponse Post(const std::string& query, std::string auth = "Bearer " + kToken,
                             bool loopback = true) {
        return *admin.Answer({"POST", "/admin/maintenance?" + query, auth, loopback});
    }
    Json ChooseServer() {
        return Json::parse(web.Answer({"GET", "/chooseServer?det=android&v=1"}).body);
    }
};

TEST(AdminRoutes, OnlyThisMachineWithTheTokenMaySwitch) {
    Admin a;
    // No value means the path is not the administrator's and is left to others; access is not
    // judged, though the token is missing.
    EXPECT_FALSE(a.admin.Answer({"GET", "/chooseServer", "", true}).has_value());
    EXPECT_EQ(a.Post("action=end", "", true).status, 403);
    EXPECT_EQ(a.Post("action=end", "Bearer wrong", true).status, 403);
    EXPECT_EQ(a.Post("action=end", "Bearer " + kToken, false).status, 403);
    EXPECT_EQ(a.Post("action=end", kToken, true).status, 403);  // not a bearer header
    // Two of the refused requests above carried the real token, and it must not have reached the
    // log.
    EXPECT_FALSE(a.capture.Contains(kToken));
    // Token and origin are right from here on, so each 400 comes from the query: an unknown
    // action, a negative delay, a delay left out.
    EXPECT_EQ(a.Post("action=reboot").status, 400);
    EXPECT_EQ(a.Post("action=announce&start_after=-5").status, 400);
    EXPECT_EQ(a.Post("action=announce").status, 400);
    EXPECT_EQ(a.admin.Answer({"DELETE", "/admin/maintenance", "Bearer " + kToken, true})->status,
              405);
    EXPECT_EQ(a.admin.Answer({"GET", "/admin/other", "Bearer " + kToken, true})->status, 404);

    server::Maintenance m;
    server::SessionHub hub;
    server::AdminRoutes off("", m, hub);  // no token set: no endpoint
    // "Bearer " followed by nothing would equal an empty token; the answer is 404, not a sign-in.
    EXPECT_EQ(off.Answer({"POST", "/admin/maintenance?action=end", "Bearer ", true})->status, 404);
    EXPECT_TRUE(a.link->delivered.empty());
}

TEST(AdminRoutes, AnnounceStartAndEndReachTheSessionsAndTheWebConfiguration) {
    Admin a;
    auto announced = a.Post("action=announce&start_after=300");
    EXPECT_EQ(announced.status, 200);
    EXPECT_EQ(Json::parse(announced.body)["phase"], "announced");
    ASSERT_EQ(a.link->delivered.size(), 1u);
    EXPECT_EQ(a.link->delivered[0], (Json{{"en", "Mmn"}, {"data", {{"StartAfter", 300}}}}));
    // An announcement alone leaves the mode off; it turns on with the start.
    EXPECT_EQ(a.ChooseServer()["m_mode"], false);

    EXPECT_EQ(a.hub.PlayerOf("s1"), 7);
    auto started = a.Post("action=start&remove_after=120");
    EXPECT_EQ(Json::parse(started.body)["phase"], "running");
    EXPECT_EQ(a.link->delivered.back(), (Json{{"en", "Mmr"}, {"data", {{"RemoveAfter", 120}}}}));
    // Signed out, unmarked: the player signs in again with its secret afterwards.
    EXPECT_EQ(a.hub.PlayerOf("s1"), std::nullopt);
    EXPECT_FALSE(a.hub.SignInEnded("s1"));
    EXPECT_EQ(a.hub.SessionOf(7), "");
    Json config = a.ChooseServer();
    EXPECT_EQ(config["m_mode"], true);
    // RemoveAfter counts down from the start, so a second may have passed before the configuration
    // is read: 120 or 119 will do.
    EXPECT_LE(config["RemoveAfter"].get<int>(), 120);
    EXPECT_GE(config["RemoveAfter"].get<int>(), 119);

    auto state = a.admin.Answer({"GET", "/admin/maintenance", "Bearer " + kToken, true});
    EXPECT_EQ(Json::parse(state->body)["phase"], "running");
    a.Post("action=end");
    EXPECT_EQ(a.ChooseServer()["m_mode"], false);
    // The two are the announcement and the start.
    EXPECT_EQ(a.link->delivered.size(), 2u);  // ending tells nobody: the clients ask again
}

TEST(AdminRoutes, DisconnectCutsThePlayersConnectionOnly) {
    struct Case {
        std::string body;
        int status;
        std::string answer;  // the body, or "" for an error
    };
    // The id may be text or a number. A player who is not connected is no error: the answer is 200
    // with closed false.
    const Case cases[] = {
        {R"({"id":"7"})", 200, R"({"closed":true})"},
        {R"({"id":7})", 200, R"({"closed":true})"},
        {R"({"id":"8"})", 200, R"({"closed":false})"},  // nobody plays as 8 here
        {R"({"id":"seven"})", 400, ""},
        {R"({"player":"7"})", 400, ""},
        {R"(["7"])", 400, ""},
        {"not json", 400, ""},
        {"", 400, ""},
    };
    for (const Case& c : cases) {
        // A fresh Admin for each row, so a cut made by one row cannot be counted in the next.
        Admin a;
        server::WebResponse r =
            *a.admin.Answer({"POST", "/admin/disconnect", "Bearer " + kToken, true, c.body});
        EXPECT_EQ(r.status, c.status) << c.body;
        if (c.status == 200)
            EXPECT_EQ(r.body, c.answer) << c.body;
        else
            EXPECT_TRUE(Json::parse(r.body).contains("error")) << c.body;
        EXPECT_EQ(a.link->cuts.size(), c.answer == R"({"closed":true})" ? 1u : 0u) << c.body;
        EXPECT_TRUE(a.link->shutdowns.empty());  // a cut says nothing to the client
        EXPECT_TRUE(a.link->delivered.empty());
    }
    Admin a;
    const std::string body = R"({"id":"7"})";
    // The body is the one that cuts player 7 above, so these refusals rest on the method, the
    // token and the origin alone.
    EXPECT_EQ(a.admin.Answer({"GET", "/admin/disconnect", "Bearer " + kToken, true, body})->status,
              405);
    EXPECT_EQ(a.admin.Answer({"POST", "/admin/disconnect", "Bearer wrong", true, body})->status,
              403);
    EXPECT_EQ(
        a.admin.Answer({"POST", "/admin/disconnect", "Bearer " + kToken, false, body})->status,
        403);
    EXPECT_TRUE(a.link->cuts.empty());
}

}  // namespace
