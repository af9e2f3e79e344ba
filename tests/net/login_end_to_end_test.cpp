// Sign-in with the real game and the real development server: the first start
// shows the login screen, the guest button signs in, the lobby shows the
// server's name and balance, and the next start signs the same player in by
// itself, with the same balances; the offline profile is never touched. With
// the server's development provider, the social form signs in, the reconnect
// after a sign-in elsewhere uses the social re-login, and a cancelled or
// failed sign-in says so.

#include <regex>

#include "net/OnlinePlay.h"

namespace {

namespace fs = std::filesystem;

class LoginEndToEnd : public nettest::OnlinePlay {
  protected:
    // The offline profile a player had before ever going online.
    void SeedOfflineProfile(const std::string& name) {
        fs::create_directories(GameData(name));
        std::ofstream(GameData(name) + "/preferences.json") << engine::json::Print(kOffline);
    }
    engine::Json OfflineProfileOf(const std::string& name) const {
        std::ifstream in(GameData(name) + "/preferences.json");
        std::stringstream text;
        text << in.rdbuf();
        auto all = engine::json::Parse(text.str());
        engine::Json profile = engine::Json::object();
        if (!all || !all->is_object()) return profile;
        for (auto it = kOffline.begin(); it != kOffline.end(); ++it)
            if (all->contains(it.key())) profile[it.key()] = (*all)[it.key()];
        return profile;
    }

    // A field of the last "user_data" the game logged ("" when none).
    static std::string ProfileField(const std::string& output, const std::string& field) {
        size_t at = output.rfind(R"("en":"user_data")");
        if (at == std::string::npos) return "";
        size_t end = output.find('\n', at);
        size_t start = output.rfind('\n', at);
        std::string line =
            output.substr(start == std::string::npos ? 0 : start,
                          end == std::string::npos ? std::string::npos : end - start);
        std::smatch m;
        std::regex pattern("\"" + field + "\":(\"([^\"]*)\"|(-?[0-9]+))");
        if (!std::regex_search(line, m, pattern)) return "";
        return m[2].matched ? m[2].str() : m[3].str();
    }

    int Finish(nettest::ChildProcess& game) {
        int status = game.Wait(std::chrono::seconds(150));
        EXPECT_EQ(status, 0) << game.output();
        return status;
    }

    static inline const engine::Json kOffline = {
        {"name", "Offline Olly"}, {"coin", "777"}, {"frds", "2"}, {"racket", "3"}};
};

TEST_F(LoginEndToEnd, AGuestSignsInAndIsSignedInAgainOnTheNextStart) {
    StartServer();
    SeedOfflineProfile("player");

    // First start: no session, so the login screen and not an empty lobby.
    nettest::ChildProcess& first =
        StartGame("player", std::string(kGuestSignIn) + "until-text \"1,000\" 30\nquit 0\n");
    ASSERT_EQ(Finish(first), 0);
    const std::string name = ProfileField(first.output(), "un");
    const std::string id = ProfileField(first.output(), "id");
    ASSERT_FALSE(name.empty()) << first.output();
    EXPECT_EQ(ProfileField(first.output(), "coins"), "1000");
    EXPECT_NE(first.output().find(R"("en":"GuestSignup")"), std::string::npos);
    // The issued secret is never logged.
    EXPECT_NE(first.output().find(R"("secret":"****")"), std::string::npos) << first.output();

    // Second start: the stored session signs in by itself, the same player.
    nettest::ChildProcess& second =
        StartGame("player", "until-scene Menu 90\nuntil-text \"" + name +
                                "\" 30\nuntil-text \"1,000\" 30\nquit 0\n");
    ASSERT_EQ(Finish(second), 0);
    EXPECT_EQ(second.output().find("Scene \"Login\" loaded"), std::string::npos);
    EXPECT_EQ(second.output().find(R"("en":"GuestSignup")"), std::string::npos);
    EXPECT_NE(second.output().find(R"("en":"RLR")"), std::string::npos);
    EXPECT_EQ(ProfileField(second.output(), "id"), id);
    EXPECT_EQ(ProfileField(second.output(), "un"), name);
    EXPECT_EQ(ProfileField(second.output(), "coins"), "1000");

    EXPECT_EQ(OfflineProfileOf("player"), kOffline);
}

TEST_F(LoginEndToEnd, ASessionTheServerDoesNotKnowLeadsToTheLoginScreen) {
    StartServer();
    nettest::ChildProcess& first = StartGame("player", std::string(kGuestSignIn) + "quit 0\n");
    ASSERT_EQ(Finish(first), 0);

    // The server loses its accounts (a new database): the stored secret names nobody.
    StopServer();
    for (const auto& entry : fs::directory_iterator(ServerData()))
        if (entry.path().filename().string().rfind("tt-server.db", 0) == 0)
            fs::remove(entry.path());
    StartServer();
    nettest::ChildProcess& second =
        StartGame("player", std::string(kGuestSignIn) + "until-text \"1,000\" 30\nquit 0\n");
    ASSERT_EQ(Finish(second), 0);
    EXPECT_NE(second.output().find("login: the server refused the stored session"),
              std::string::npos)
        << second.output();
}

TEST_F(LoginEndToEnd, AGuestDisplacedByItsOtherDeviceReconnectsWithItsSecret) {
    StartServer();
    nettest::ChildProcess& signUp = StartGame("first", std::string(kGuestSignIn) + "quit 0\n");
    ASSERT_EQ(Finish(signUp), 0);
    // The same stored session on a second device.
    fs::copy(GameData("first"), GameData("second"), fs::copy_options::recursive);

    nettest::ChildProcess& first =
        StartGame("first",
                  "until-scene Menu 90\nuntil-visible ReConnectBtn 120\nclick ReConnectBtn\n"
                  "wait-real 8\nquit 0\n");
    ExpectLines(first, {R"("en":"RLR")", R"("en":"user_data")", "Scene \"Menu\" loaded"});
    nettest::ChildProcess& second =
        StartGame("second", "until-scene Menu 90\nwait-real 3\nquit 0\n");
    ASSERT_EQ(Finish(second), 0);
    ASSERT_EQ(Finish(first), 0);
    // The reconnect's social re-login has no social account, but the secret
    // signs the guest in again.
    const std::string& out = first.output();
    size_t reconnect = out.find("AnotherFBLoginAlert: reconnecting");
    ASSERT_NE(reconnect, std::string::npos) << out;
    size_t frlr = out.find(R"("fdata":{)", reconnect);
    ASSERT_NE(frlr, std::string::npos) << out;
    size_t answer = out.find(R"("en":"user_data")", frlr);
    ASSERT_NE(answer, std::string::npos) << out;
    EXPECT_EQ(out.find("login: the server refused the stored session", frlr), std::string::npos);
    EXPECT_EQ(ProfileField(out, "id"), ProfileField(second.output(), "id"));
}

// ---- social sign-in through the server's development provider ------------------

class SocialLoginEndToEnd : public LoginEndToEnd {
  protected:
    void SetUp() override {
        LoginEndToEnd::SetUp();
        if (IsSkipped()) return;
        StartServer({"--dev_social_provider=true"});
    }

    // A game whose social form starts filled in with this name and address.
    nettest::ChildProcess& StartSocialGame(const std::string& game, const std::string& email,
                                           const std::string& script,
                                           const std::string& provider = "dev-social/") {
        fs::create_directories(GameData(game));
        std::ofstream(GameData(game) + "/preferences.json")
            << engine::json::Print({{"name", "Ada Social"}, {"Email", email}});
        return StartGame(game, script,
                         {{"social_provider_url",
                           "https://localhost:" + std::to_string(port) + "/" + provider}});
    }

    static constexpr const char* kSocialSignIn =
        "until-scene Login 90\n"
        "until-visible SocialBtn 10\n"
        "click SocialBtn\n"
        "until-visible SocialOkBtn 5\n"
        "click SocialOkBtn\n"
        "until-scene Menu 60\n"
        "until-text \"1,000\" 30\n";
};

TEST_F(SocialLoginEndToEnd, TheFormSignsInAndTheReconnectAfterASignInElsewhereIsSocial) {
    nettest::ChildProcess& first = StartSocialGame(
        "first", "ada@example.com",
        std::string(kSocialSignIn) +
            "until-visible ReConnectBtn 120\nclick ReConnectBtn\nwait-real 8\nquit 0\n");
    ExpectLines(first, {R"("en":"FBSignup")", R"("ult":"FBSignup")", "Scene \"Menu\" loaded"});
    EXPECT_NE(first.output().find(R"("at":"****")"), std::string::npos);  // the token masked

    // The same account on another device: the first is told, and its reconnect
    // button signs in again with the social re-login.
    nettest::ChildProcess& second = StartSocialGame(
        "second", "ada@example.com", std::string(kSocialSignIn) + "wait-real 3\nquit 0\n");
    ASSERT_EQ(Finish(second), 0);
    ASSERT_EQ(Finish(first), 0);
    const std::string& out = first.output();
    size_t reconnect = out.find("AnotherFBLoginAlert: reconnecting");
    ASSERT_NE(reconnect, std::string::npos) << out;
    size_t frlr = out.find(R"("fdata":{)", reconnect);
    ASSERT_NE(frlr, std::string::npos) << out;
    EXPECT_NE(out.find(R"("en":"user_data")", frlr), std::string::npos) << out;
    EXPECT_EQ(ProfileField(out, "id"), ProfileField(second.output(), "id"));
}

TEST_F(SocialLoginEndToEnd, ACancelledOrFailedSignInSaysSo) {
    nettest::ChildProcess& cancel = StartSocialGame(
        "cancel", "ada@example.com",
        "until-scene Login 90\nclick SocialBtn\nuntil-visible SocialCancelBtn 5\n"
        "click SocialCancelBtn\nuntil-text \"You have cancelled Facebook login.\" 5\n"
        "click PermissionOkBtn\nquit 0\n");
    // A provider address that answers nothing useful.
    nettest::ChildProcess& failure = StartSocialGame(
        "failure", "ada@example.com",
        "until-scene Login 90\nclick SocialBtn\nuntil-visible SocialOkBtn 5\nclick SocialOkBtn\n"
        "until-text \"Login Error\" 30\nexpect-scene Login\nquit 0\n",
        "no-such-provider/");
    EXPECT_EQ(Finish(cancel), 0);
    EXPECT_EQ(Finish(failure), 0);
    EXPECT_EQ(failure.output().find(R"("en":"FBSignup")"), std::string::npos);
}

}  // namespace
