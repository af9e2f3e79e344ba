// The configuration at start-up: the address it asks, the version gate and its
// dialog, and what it does with answers that cannot be used.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Log.h"
#include "engine/ui/Handlers.h"
#include "net/ConfigFixture.h"

namespace {

// Each test gives the address an answer, starts the configuration and lets time run, then reads
// the outcome from the dialog, the fake socket and the list of requests.
class TennisConfigTest : public nettest::ConfigFixture {
  protected:
    // Starts the configuration with `answer` waiting at the address and runs `seconds`.
    void StartWith(const std::string& answer, float seconds = 1) {
        // The answer has to be in place before Start, which may ask during the first frames.
        http.RespondOk(config->ConfigurationAddress(), answer);
        config->Start();
        Run(seconds);
    }
};

TEST_F(TennisConfigTest, AddressNamesThePlatformAndTheShortestVersionText) {
    struct Case {
        const char* platform;
        float version;
        int serverType;
        const char* base;  // the setting for that server type
        const char* expected;
        const char* deviceTyp;
    };
    // The version is written in its shortest form: 3 and not 3.0, and 1.2 although the nearest
    // float is about 1.20000005. A desktop asks as "android".
    const Case cases[] = {
        {"android", 1.5f, 1, "https://cfg.test/", "https://cfg.test/chooseServer?det=android&v=1.5",
         "android"},
        {"iphone", 3, 1, "https://cfg.test/", "https://cfg.test/chooseServer?det=ios&v=3", "ios"},
        {"desktop", 1.2f, 1, "https://cfg.test/", "https://cfg.test/chooseServer?det=android&v=1.2",
         "android"},
        // A base address without its final "/" gets one.
        {"android", 2.25f, 0, "https://live.test/cfg",
         "https://live.test/cfg/chooseServer?det=android&v=2.25", "android"},
        {"android", 1, 2, "http://127.0.0.1:8080/",
         "http://127.0.0.1:8080/chooseServer?det=android&v=1", "android"},
    };
    // Indexed by the server type, so 0 is live, 1 is dev and 2 is local. The row's base address
    // goes under the key that its server type must read.
    const char* keys[] = {"web_config_url_live", "web_config_url_dev", "web_config_url_local"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        MakeConfig(Settings({{"platform", c.platform},
                             {"version", c.version},
                             {"server_type", c.serverType},
                             {keys[c.serverType], c.base}}));
        EXPECT_EQ(config->ConfigurationAddress(), c.expected);
        EXPECT_EQ(config->deviceTyp, c.deviceTyp);
        EXPECT_EQ(config->connectionTYP, "Dev");
    }
}

TEST_F(TennisConfigTest, AskingLogsTheAddressAndTheServerItChose) {
    MakeConfig();
    engine::log::Capture log;
    StartWith(Answer());
    // Comparing the whole list also proves that a usable answer is asked for only once.
    ASSERT_EQ(http.requests(), std::vector<std::string>{kAnswerAddress});
    EXPECT_TRUE(log.Contains(std::string("URL>>>") + kAnswerAddress));
    EXPECT_TRUE(
        log.Contains("server url:wss://game.test:3000/socket.io/?EIO=4&transport=websocket"));
    EXPECT_EQ(config->ServerUrl, "wss://game.test:3000/socket.io/?EIO=4&transport=websocket");
    // The session takes its address from the configuration.
    EXPECT_EQ(fake->address, config->ServerUrl);
}

TEST_F(TennisConfigTest, VersionGate) {
    struct Case {
        const char* platform;
        float version;
        engine::Json answer;
        bool dialogShown;
        bool mandatory;  // meaningful when the dialog shows
    };
    const Case cases[] = {
        {"android", 1.5f, {{"AV", 1.5}}, false, false},  // equal passes
        {"android", 1.5f, {{"AV", 1.0}}, false, false},
        {"android", 1.5f, {{"AV", 1.6}, {"AFDNV", false}}, true, false},
        {"android", 1.5f, {{"AV", 2}, {"AFDNV", true}}, true, true},
        // Strings read like numbers and booleans.
        {"android", 1.5f, {{"AV", "2.0"}, {"AFDNV", "true"}}, true, true},
        // The iPhone reads its own pair, whatever the Android minimum says.
        {"iphone", 1.5f, {{"AV", 9}, {"AFDNV", true}, {"IV", 1.5}}, false, false},
        {"iphone", 1.5f, {{"AV", 1}, {"IV", 1.7}, {"IFDNV", true}}, true, true},
        // Every platform that is not an iPhone is gated as Android, so it connects.
        {"desktop", 1.5f, {{"AV", 1.5}, {"IV", 9}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.platform) + " " + engine::json::Print(c.answer));
        // The fixture lives through all the rows, so the set-up count starts from zero again; a
        // socket from an earlier row must not count for this one.
        fake->setUps = 0;
        // The old dialog is destroyed before its successor is built, so each row begins with a
        // hidden dialog and fresh texts.
        dialog.reset();
        BuildDialog();
        MakeConfig(Settings({{"platform", c.platform}, {"version", c.version}}));
        StartWith(Answer(c.answer));
        // The dialog and the socket exclude each other: while the dialog waits for a choice, no
        // connection is made.
        EXPECT_EQ(SocketCreated(), !c.dialogShown);
        ASSERT_EQ(dialog->isShown(), c.dialogShown);
        if (!c.dialogShown) continue;
        // The popup grows into place, so its scale is compared only after the animation has had
        // its full time and a little more.
        Run(VersionUpdate::kAnimationSeconds + 0.1f);
        EXPECT_EQ(dialog->Popup.localScale, engine::Vec3::one());
        // "Later" is taken away by scaling it to zero, and the update button then moves to the
        // place meant for it alone.
        const bool later = !engine::ui::IsZeroScale(dialog->laterBtn.localScale);
        EXPECT_EQ(later, !c.mandatory);
        EXPECT_EQ(dialog->UpdateBtn.anchoredPosition,
                  c.mandatory ? VersionUpdate::kUpdateAlone : VersionUpdate::kUpdateBeside);
        EXPECT_EQ(dialog->Title.text->value,
                  c.mandatory ? "Mandatory Version Update" : "New Version Available");
        EXPECT_EQ(dialog->Msg.text->value,
                  c.mandatory ? "New version with exciting features is available, you must "
                                "upgrade to play this game!"
                              : "New version with exciting features is available. Download Now!");
    }
}

// "update" opens the store and leaves everything else waiting, so a player who comes back without
// updating still finds the dialog. "later" connects at once and closes the dialog.
TEST_F(TennisConfigTest, DialogButtonsOpenTheStoreOrPlayOn) {
    struct Case {
        const char* platform;
        const char* store;
    };
    for (const Case c : {Case{"android", "https://store.test/android"},
                         Case{"iphone", "https://store.test/ios"}}) {
        SCOPED_TRACE(c.platform);
        fake->setUps = 0;
        opener.opened.clear();
        MakeConfig(Settings({{"platform", c.platform}}));
        // Both minimums are raised, so the same answer brings up the dialog on either platform.
        StartWith(Answer({{"AV", 2}, {"IV", 2}}));
        ASSERT_TRUE(dialog->isShown());

        // The layout's buttons reach the configuration by the handler's name.
        ASSERT_TRUE(engine::ui::Handlers::Call("TennisConfig.OnButtonClick", "update"));
        EXPECT_EQ(opener.opened, std::vector<std::string>{c.store});
        EXPECT_FALSE(SocketCreated());
        EXPECT_TRUE(dialog->isShown());

        // The socket is expected without running a frame; only the dialog needs time, because it
        // shrinks first.
        ASSERT_TRUE(engine::ui::Handlers::Call("TennisConfig.OnButtonClick", "later"));
        EXPECT_TRUE(SocketCreated());
        Run(VersionUpdate::kAnimationSeconds + 0.1f);
        EXPECT_FALSE(dialog->isShown());
        // Still one address, from the first button: "later" opens no store.
        EXPECT_EQ(opener.opened.size(), 1u);
    }
}

TEST_F(TennisConfigTest, DialogAnimatesOnRealTime) {
    MakeConfig();
    // A time scale of zero stops everything that follows game time. The dialog must still open and
    // close.
    engine::Time::setTimeScale(0);
    StartWith(Answer({{"AV", 2}}), VersionUpdate::kAnimationSeconds + 0.1f);
    EXPECT_EQ(dialog->Popup.localScale, engine::Vec3::one());
    dialog->Hide();
    Run(0.1f);
    EXPECT_TRUE(dialog->isShown());  // shrinking; closed only at the end
    Run(VersionUpdate::kAnimationSeconds);
    EXPECT_FALSE(dialog->isShown());
    // The time scale is global, so leaving it at zero would freeze the tests that come after.
    engine::Time::setTimeScale(1);
}

// Frames until `count` requests have been made; returns the real time then.
class RetryTest : public TennisConfigTest {
  protected:
    // `count` is relative to `asked`: with 7 requests made before the case, TimeOfRequest(1) waits
    // for the eighth. The limit keeps a missing request from hanging the test. EXPECT is used
    // because ASSERT cannot stand in a function that returns a value.
    double TimeOfRequest(size_t count, float limit = 30) {
        count += asked;
        RunUntil([&] { return http.requests().size() >= count; }, limit);
        EXPECT_GE(http.requests().size(), count);
        return engine::Time::realtimeSinceStartup();
    }
    size_t asked = 0;  // requests before the case began
};

// An answer that came but cannot be used makes the gaps grow, in contrast to the steady second of
// the next test. A single missing field is enough to make an answer unusable.
TEST_F(RetryTest, UnusableAnswersAreAskedAgainLessAndLessOften) {
    const std::string unusable[] = {
        "<html>no such host: localhost</html>",  // names a host, not JSON
        R"(["host", "port"])",                   // JSON, not an object
        Answer({{"port", nullptr}}),             // a field missing
        Answer({{"AV", nullptr}}),
        Answer({{"AFDNV", nullptr}}),
        Answer({{"RemoveAfter", nullptr}}),
        Answer({{"m_mode", nullptr}}),
        Answer({{"AV", "new"}}),              // a field that does not read
        R"({"host":"game.test","port":"30)",  // cut short
    };
    for (const std::string& body : unusable) {
        SCOPED_TRACE(body);
        fake->setUps = 0;
        // Taken before the new configuration starts, so that its very first request counts as
        // number 1.
        asked = http.requests().size();
        MakeConfig();
        http.RespondOk(config->ConfigurationAddress(), body);
        config->Start();
        std::vector<double> times;
        // Six request times give the five gaps compared below.
        for (size_t n = 1; n <= 6; ++n) times.push_back(TimeOfRequest(n));
        // The wait doubles from 1 second and stays at 8 once it gets there, which the repeated
        // last value checks.
        const double expected[] = {1, 2, 4, 8, 8};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(times[i + 1] - times[i], expected[i], 0.1) << "gap " << i;
        EXPECT_FALSE(SocketCreated());
        EXPECT_TRUE(config->ServerUrl.empty());

        // The server mends its answer: the next request connects.
        http.RespondOk(config->ConfigurationAddress(), Answer());
        // The next request is due 8 seconds after the sixth, so 9 seconds hold exactly one. It
        // succeeds, which makes seven in all.
        Run(9);
        EXPECT_TRUE(SocketCreated());
        EXPECT_EQ(http.requests().size(), asked + 7);
    }
}

TEST_F(RetryTest, NoAnswerOrAnAnswerWithoutHostIsAskedEverySecond) {
    MakeConfig();
    const engine::HttpResult failures[] = {
        engine::HttpResult::Failure("Couldn't connect to server"),
        engine::HttpResult::Failure("HTTP status 503", 503),
    };
    http.Respond(config->ConfigurationAddress(), failures[0]);
    config->Start();
    double first = TimeOfRequest(1);
    double third = TimeOfRequest(3);
    // From the first request to the third there are two gaps of one second; with growing gaps it
    // would be 1 + 2 = 3.
    EXPECT_NEAR(third - first, 2, 0.1);
    // A copy, since the table is constant. The page added to it does not contain the word "host",
    // unlike the first unusable answer in the test above, and so the gap stays at one second.
    engine::HttpResult page = failures[1];
    page.body = "<h1>Service unavailable</h1>";
    http.Respond(config->ConfigurationAddress(), page);
    // The answer was changed after the third request, so the fourth is the first to get the page
    // and the gap after it shows how the page is treated.
    double fourth = TimeOfRequest(4);
    double fifth = TimeOfRequest(5);
    EXPECT_NEAR(fifth - fourth, 1, 0.1);
    EXPECT_FALSE(SocketCreated());

    http.RespondOk(config->ConfigurationAddress(), Answer());
    Run(1.5f);
    EXPECT_TRUE(SocketCreated());
}

TEST_F(TennisConfigTest, FixedAddressConnectsHalfASecondLaterWithoutAsking) {
    MakeConfig(
        Settings({{"connection_type", 1},
                  {"game_server_url", "wss://fixed.test:9/socket.io/?EIO=4&transport=websocket"}}));
    EXPECT_EQ(config->connectionTYP, "Local");
    engine::log::Capture log;
    config->Start();
    // 0.4 and then 0.6 seconds lie on either side of the half second, so neither connecting at
    // once nor a longer wait would pass.
    Run(0.4f);
    EXPECT_FALSE(SocketCreated());
    Run(0.2f);
    EXPECT_TRUE(SocketCreated());
    // The fixed address is used as it stands, and the configuration server is never asked.
    EXPECT_TRUE(http.requests().empty());
    EXPECT_EQ(fake->address, "wss://fixed.test:9/socket.io/?EIO=4&transport=websocket");
    EXPECT_TRUE(log.Contains("URL :wss://fixed.test:9/"));
}

TEST_F(TennisConfigTest, WithoutAnAddressTheGamePlaysOfflineQuietly) {
    struct Case {
        int connectionType;
        const char* settingCleared;
    };
    // Each row clears the address that its own connection type needs: the one to ask for type 0,
    // the one to connect to for type 1.
    for (const Case c : {Case{0, "web_config_url_dev"}, Case{1, "game_server_url"}}) {
        SCOPED_TRACE(c.settingCleared);
        MakeConfig(Settings({{"connection_type", c.connectionType}, {c.settingCleared, ""}}));
        config->Start();
        // Five seconds leave room for several retries, so an empty list means that no asking was
        // started at all.
        Run(5);
        EXPECT_TRUE(http.requests().empty());
        EXPECT_FALSE(SocketCreated());
    }
}

TEST_F(TennisConfigTest, SettingsOutOfRangeFallBackToTheFirstChoice) {
    // The capture starts before MakeConfig, because the settings are read, and the message
    // written, while the configuration is being made.
    engine::log::Capture log;
    MakeConfig(Settings({{"server_type", 7},
                         {"connection_type", -1},
                         {"web_config_url_live", "https://live.test/"}}));
    // Neither 7 nor -1 is a valid choice, so each falls back to the value 0. BaseURL then has to
    // follow the corrected server type and come from the live setting.
    EXPECT_EQ(config->serverType, ServerType::Live);
    EXPECT_EQ(config->connType, ConnectionType::ChooseServer);
    EXPECT_EQ(config->BaseURL, "https://live.test/");
    EXPECT_TRUE(log.Contains("\"server_type\" is 7"));
}

}  // namespace
