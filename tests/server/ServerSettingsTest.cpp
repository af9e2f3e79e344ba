#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "server/ServerSettings.h"

namespace {

using engine::Json;
namespace fs = std::filesystem;

const Json kKeys = {{"aes_key", "0123456789abcdef0123456789abcdef"},
                    {"aes_iv", "0123456789abcdef"}};

Json With(Json extra) {
    Json values = kKeys;
    for (auto it = extra.begin(); it != extra.end(); ++it) values[it.key()] = it.value();
    return values;
}

TEST(ServerSettings, DefaultsComeFromTheTable) {
    auto outcome = server::SettingsFromJson(kKeys);
    ASSERT_TRUE(outcome.errors.empty()) << outcome.errors.front();
    const auto& s = outcome.settings;
    EXPECT_EQ(s.bindAddress, "127.0.0.1");
    EXPECT_EQ(s.port, 8443);
    EXPECT_FALSE(s.plain);
    EXPECT_EQ(s.pingIntervalMs, 25000);
    EXPECT_EQ(s.pingTimeoutMs, 20000);
    EXPECT_EQ(s.maxPayload, 1000000);
    EXPECT_EQ(s.imagesDir, (fs::path("tt-server-data") / "images").string());
    EXPECT_EQ(s.database, (fs::path("tt-server-data") / "tt-server.db").string());
    EXPECT_EQ(s.AdvertisedPort(9000), 9000);
}

TEST(ServerSettings, RefusesBadValuesNamingThem) {
    struct Case {
        Json values;
        std::string mentions;
    };
    const Case cases[] = {
        {With({{"port", "eighty"}}), "port is not an integer"},
        {With({{"port", 70000}}), "port must be between 0 and 65535"},
        {With({{"plain", "maybe"}}), "plain is not true or false"},
        {With({{"colour", "red"}}), "unknown setting \"colour\""},
        {With({{"aes_key", "short"}}), "aes_key must be 32 characters"},
        {With({{"aes_iv", "0123456789abcde\xC3\xA9"}}), "aes_iv must be 16 characters"},
        {With({{"aes_key", "0123456789abcdef0123456789abcde\t"}}), "printable ASCII"},
        {With({{"bind", "localhost"}}), "is not an IP address"},
        {With({{"bind", "0.0.0.0"}, {"plain", true}}),
         "plain is only allowed on a loopback address"},
        {With({{"ping_interval_ms", 0}}), "ping_interval_ms must be between"},
        {Json::object(), "aes_key must be 32 characters"},
    };
    for (const auto& c : cases) {
        auto outcome = server::SettingsFromJson(c.values);
        bool found = false;
        for (const auto& e : outcome.errors)
            found = found || e.find(c.mentions) != std::string::npos;
        EXPECT_TRUE(found) << c.mentions;
    }
}

TEST(ServerSettings, PlainIsAllowedOnLoopbackOnly) {
    EXPECT_TRUE(server::SettingsFromJson(With({{"plain", true}})).errors.empty());
    EXPECT_TRUE(server::SettingsFromJson(With({{"plain", true}, {"bind", "::1"}})).errors.empty());
    EXPECT_FALSE(
        server::SettingsFromJson(With({{"plain", true}, {"bind", "192.168.1.4"}})).errors.empty());
}

struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("tt-settings-" + std::to_string(::getpid()));
    TempFolder() { fs::create_directories(path); }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(ServerSettings, CommandLineWinsOverTheFileAndFilePathsAreTakenFromItsFolder) {
    TempFolder folder;
    std::string file = (folder.path / "s.json").string();
    std::ofstream(file) << engine::json::Print(
        With({{"port", 9001}, {"www_dir", "pages"}, {"threads", 3}}));
    std::vector<std::string> args = {"--settings", file, "--port=9002", "--plain", "--log-traffic"};
    auto outcome = server::ReadSettings(args, "");
    ASSERT_TRUE(outcome.errors.empty()) << outcome.errors.front();
    EXPECT_EQ(outcome.settingsFile, file);
    EXPECT_EQ(outcome.settings.port, 9002);
    EXPECT_EQ(outcome.settings.threads, 3);
    EXPECT_TRUE(outcome.settings.plain);
    EXPECT_TRUE(outcome.settings.logTraffic);
    EXPECT_EQ(outcome.settings.wwwDir, (folder.path / "pages").string());
}

// A database address is taken as written; a file name is the file's folder's.
TEST(ServerSettings, ADatabaseAddressInTheFileIsNoPath) {
    TempFolder folder;
    const std::string file = (folder.path / "s.json").string();
    const struct {
        std::string given, taken;
    } cases[] = {
        {"postgresql://tt:pw@db.example:5432/tt", "postgresql://tt:pw@db.example:5432/tt"},
        {"postgres://db.example/tt", "postgres://db.example/tt"},
        {"books.db", (folder.path / "books.db").string()},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::trunc) << engine::json::Print(With({{"database", c.given}}));
        std::vector<std::string> args = {"--settings", file};
        auto outcome = server::ReadSettings(args, "");
        ASSERT_TRUE(outcome.errors.empty()) << outcome.errors.front();
        EXPECT_EQ(outcome.settings.database, c.taken) << c.given;
    }
}

TEST(ServerSettings, ValuesKeepTheirDashesWhileNamesLoseThem) {
    const std::string key = "ab-cd-ef-gh-ij-kl-mn-op-qr-st-uv";  // 32 characters
    const std::string iv = "-0123456789-abc-";                   // 16 characters
    for (const auto& args : {std::vector<std::string>{"--aes-key=" + key, "--aes_iv=" + iv},
                             std::vector<std::string>{"--aes-key", key, "--aes-iv", iv}}) {
        auto outcome = server::ReadSettings(args, "");
        ASSERT_TRUE(outcome.errors.empty()) << outcome.errors.front();
        EXPECT_EQ(outcome.settings.aesKey, key);
        EXPECT_EQ(outcome.settings.aesIv, iv);
    }
}

TEST(ServerSettings, TheDefaultFileIsReadWhenNoneIsNamed) {
    TempFolder folder;
    std::string file = (folder.path / "dev.json").string();
    std::ofstream(file) << engine::json::Print(With({{"port", 7000}}));
    std::vector<std::string> none;
    auto outcome = server::ReadSettings(none, file);
    EXPECT_TRUE(outcome.errors.empty());
    EXPECT_EQ(outcome.settings.port, 7000);
    auto missing = server::ReadSettings(none, (folder.path / "absent.json").string());
    EXPECT_EQ(missing.settingsFile, "");
}

TEST(ServerSettings, CommandLineProblemsAreReported) {
    TempFolder folder;
    std::string broken = (folder.path / "broken.json").string();
    std::ofstream(broken) << "{ not json";
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    const Case cases[] = {
        {{"stray"}, "unexpected argument \"stray\""},
        {{"--port"}, "--port needs a value"},
        {{"--settings", broken}, "is not a JSON object"},
        {{"--settings", (folder.path / "nope.json").string()}, "cannot read settings file"},
    };
    for (const auto& c : cases) {
        auto outcome = server::ReadSettings(c.args, "");
        bool found = false;
        for (const auto& e : outcome.errors)
            found = found || e.find(c.mentions) != std::string::npos;
        EXPECT_TRUE(found) << c.mentions;
    }
    std::vector<std::string> help = {"--help"};
    EXPECT_TRUE(server::ReadSettings(help, "").help);
}

TEST(ServerSettings, HelpListsEverySetting) {
    std::string help = server::HelpText();
    for (const auto& row : server::SettingsTable())
        EXPECT_NE(help.find("--" + std::string(row.name)), std::string::npos) << row.name;
}

}  // namespace
