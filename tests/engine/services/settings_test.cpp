/*
 * Checks how a setting gets its value: the table supplies a default, a JSON file may replace it,
 * and a TT_ environment variable replaces both. Load applies the file and the environment, while
 * Reset starts from the defaults plus the JSON it is given. Values are converted when a getter
 * asks for another type, and a value that does not fit a setting's declared type is logged and
 * refused. The settings are process-wide, so the fixture resets them after each test.
 */
#include "engine/services/Settings.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/services/SettingsTable.h"
#include "engine/services/TempFolder.h"

namespace engine {
namespace {

using testing_support::ScopedEnv;
using testing_support::TempFolder;
using testing_support::WriteText;

class SettingsTest : public ::testing::Test {
  protected:
    void TearDown() override { Settings::Reset(Json::object()); }
};

TEST_F(SettingsTest, EnvironmentNamesAreUpperCaseWithUnderscores) {
    // ASCII letters are upper-cased and other characters outside letters and digits become
    // underscores, byte by byte. In the last case each accented letter is two UTF-8 bytes, so the
    // prefix is followed by two underscores, N and two more.
    const std::pair<const char*, const char*> cases[] = {
        {"aes_key", "TT_AES_KEY"},
        {"web_config_url_live", "TT_WEB_CONFIG_URL_LIVE"},
        {"odd.name-2", "TT_ODD_NAME_2"},
        {"with space", "TT_WITH_SPACE"},
        {"ünï", "TT___N__"},
    };
    for (const auto& [name, variable] : cases) EXPECT_EQ(SettingEnvironmentName(name), variable);
}

TEST_F(SettingsTest, TheTableNamesEveryDeploymentSettingOnceWithSecretsEmpty) {
    const char* required[] = {
        "web_config_url_live", "game_server_url", "aes_key",         "aes_iv",
        "billing_key",         "ad_unit_id",      "rate_me_android", "more_apps_android",
        "web_server_url",      "version",         "platform"};
    for (const char* name : required) EXPECT_NE(FindSetting(name), nullptr) << name;
    // Compares each pair of entries once, since a repeated name would make it unclear which
    // default applies.
    for (size_t i = 0; i < SettingsTable().size(); ++i) {
        EXPECT_FALSE(SettingsTable()[i].help.empty());
        for (size_t j = i + 1; j < SettingsTable().size(); ++j) {
            EXPECT_NE(SettingsTable()[i].name, SettingsTable()[j].name);
        }
    }
    Settings::Reset(Json::object());
    EXPECT_EQ(Settings::GetString("aes_key", "x"), "");
    EXPECT_EQ(Settings::GetString("aes_iv", "x"), "");
    EXPECT_EQ(Settings::GetString("billing_key", "x"), "");
    EXPECT_EQ(Settings::GetString("platform"), "android");
    EXPECT_FLOAT_EQ(Settings::GetFloat("version"), 1.0f);
}

TEST_F(SettingsTest, AFileSetsValuesAndTheEnvironmentOverridesThem) {
    TempFolder dir;
    const std::string path = dir.File("settings.json");
    WriteText(path, R"({
        "aes_key": "0123456789abcdef0123456789abcdef",
        "aes_iv": "fedcba9876543210",
        "server_type": 1,
        "version": "1.2",
        "web_config_url_dev": "http://127.0.0.1:8080/",
        "house_rule": "three-bounce",
        "extra_switch": true
    })");
    // The variables have to be set before Load, which is the call that takes them into account.
    ScopedEnv key("TT_AES_KEY", "ffffffffffffffffffffffffffffffff");
    ScopedEnv type("TT_SERVER_TYPE", "2");
    ScopedEnv extra("TT_HOUSE_RULE", "two-bounce");
    // This name is in neither the table nor the file, and the variable alone is enough to make the
    // setting readable in lower case.
    ScopedEnv unknown("TT_ONLY_IN_ENV", "from-env");
    ASSERT_TRUE(Settings::Load(path));
    EXPECT_EQ(Settings::GetString("aes_key"), "ffffffffffffffffffffffffffffffff");
    EXPECT_EQ(Settings::GetString("aes_iv"), "fedcba9876543210");
    EXPECT_EQ(Settings::GetInt("server_type"), 2);
    // The file holds the text "1.2", which the getter turns into a number.
    EXPECT_FLOAT_EQ(Settings::GetFloat("version"), 1.2f);
    EXPECT_EQ(Settings::GetString("web_config_url_dev"), "http://127.0.0.1:8080/");
    EXPECT_EQ(Settings::GetString("house_rule"), "two-bounce");
    EXPECT_TRUE(Settings::GetBool("extra_switch"));
    EXPECT_EQ(Settings::GetString("only_in_env"), "from-env");
    EXPECT_EQ(Settings::GetString("nowhere", "fallback"), "fallback");
    EXPECT_EQ(Settings::GetInt("nowhere", 7), 7);
}

TEST_F(SettingsTest, ADamagedOrMissingFileLeavesTheDefaults) {
    const char* damaged[] = {"{\"aes_key\": \"abc\"", "[]", "not json at all"};
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        TempFolder dir;
        WriteText(dir.File("settings.json"), content);
        // Puts in a value that a failed Load must not keep: the result has to be the defaults, not
        // whatever was set before.
        Settings::Reset(Json{{"aes_key", "left over"}});
        log::Capture capture;
        EXPECT_FALSE(Settings::Load(dir.File("settings.json")));
        EXPECT_TRUE(capture.Contains("damaged"));
        EXPECT_EQ(Settings::GetString("aes_key", "x"), "");
        // The table default of 0 answers here, not the caller's 9. The fallback argument is for
        // names that have no value at all.
        EXPECT_EQ(Settings::GetInt("server_type", 9), 0);
    }
    TempFolder dir;
    log::Capture capture;
    EXPECT_FALSE(Settings::Load(dir.File("absent.json")));
    EXPECT_TRUE(capture.Contains("the defaults stay"));
    EXPECT_EQ(Settings::GetString("platform"), "android");
}

TEST_F(SettingsTest, ValuesOfTheWrongTypeAreReportedAndTheDefaultKept) {
    TempFolder dir;
    WriteText(dir.File("settings.json"),
              R"({"server_type": "live", "version": [1], "connection_type": "1"})");
    ScopedEnv bad("TT_VERSION", "one point two");
    log::Capture capture;
    // Single bad values do not fail the load; they are skipped and the rest of the file still
    // counts.
    EXPECT_TRUE(Settings::Load(dir.File("settings.json")));
    EXPECT_EQ(Settings::GetInt("server_type", 9), 0);
    // Both sources are unusable here, an array in the file and words in the environment, so the
    // table default remains.
    EXPECT_FLOAT_EQ(Settings::GetFloat("version"), 1.0f);
    EXPECT_EQ(Settings::GetInt("connection_type"), 1);  // "1" reads as 1
    EXPECT_TRUE(capture.Contains("\"server_type\" a value of the wrong type"));
    EXPECT_TRUE(capture.Contains("TT_VERSION gives \"version\""));
}

TEST_F(SettingsTest, ResetAndSetAreWhatTestsSee) {
    ScopedEnv key("TT_AES_KEY", "from the environment");
    Settings::Reset(Json{{"platform", "iphone"}, {"custom", 5}});
    EXPECT_EQ(Settings::GetString("platform"), "iphone");
    EXPECT_EQ(Settings::GetString("aes_key"), "");  // Reset does not read the environment
    EXPECT_EQ(Settings::GetInt("custom"), 5);
    // The number 5 can also be read as text; conversion works in this direction too.
    EXPECT_EQ(Settings::GetString("custom"), "5");
    Settings::Set("ad_unit_id", "ca-app-pub-1/2");
    Settings::Set("server_type", "not a number");  // refused, logged
    EXPECT_EQ(Settings::GetString("ad_unit_id"), "ca-app-pub-1/2");
    EXPECT_EQ(Settings::GetInt("server_type"), 0);
    // All also lists names that are not in the table.
    EXPECT_EQ(Settings::All()["custom"], 5);
    const std::pair<const char*, bool> bools[] = {
        {"true", true}, {"FALSE", false}, {"1", true}, {"0", false}};
    for (const auto& [text, expected] : bools) {
        Settings::Set("flag", text);
        // The fallback is the opposite of the expected value, so text that failed to parse could
        // not pass by accident.
        EXPECT_EQ(Settings::GetBool("flag", !expected), expected) << text;
    }
    Settings::Set("flag", "maybe");
    // The loop left the flag at "0". Getting true now shows that neither the old false nor a guess
    // from "maybe" is returned, but the caller's fallback.
    EXPECT_TRUE(Settings::GetBool("flag", true));
}

}  // namespace
}  // namespace engine
