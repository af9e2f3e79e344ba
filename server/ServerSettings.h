#pragma once
// The server's settings: one table (name, type, default, range, help) from which
// the settings file, the command line and `tt-server --help` are all read.
//
// Order: the table's defaults, then the settings file (JSON object, one key per
// setting), then the command line (--name=value or --name value; --plain and
// other switches alone mean true). A relative path in the file is taken from
// the file's folder; on the command line, from the working directory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

namespace server {

// IntegerList: a JSON array of integers, or their text "100,500"; each within
// the row's range, none twice.
enum class SettingType { Text, Integer, Decimal, Switch, Path, IntegerList };

struct SettingRow {
    std::string_view name;
    SettingType type;
    std::string_view fallback;  // the default, as text
    std::int64_t min = 0;       // for integers
    std::int64_t max = 0;
    std::string_view help;
};

std::span<const SettingRow> SettingsTable();

struct ServerSettings {
    std::string bindAddress;
    int port = 0;
    bool plain = false;
    std::string dataDir;
    std::string wwwDir;
    std::string imagesDir;
    std::string database;
    // Instances of one game joined through one Redis ("" for an instance alone).
    std::string redis;
    std::string redisPrefix;
    int instanceLeaseMs = 15000;
    int matchLeaseMs = 10000;
    std::string aesKey;
    std::string aesIv;
    int threads = 0;
    int pingIntervalMs = 0;
    int pingTimeoutMs = 0;
    int connectTimeoutMs = 0;
    int maxPayload = 0;
    int maxConnections = 0;
    std::int64_t maxPendingBytes = 0;
    std::int64_t maxPendingPerConnection = 0;
    std::string publicHost;
    int publicPort = 0;
    float androidVersion = 0;
    float iosVersion = 0;
    bool androidForceUpdate = false;
    bool iosForceUpdate = false;
    bool maintenance = false;
    int maintenanceRemoveAfter = 0;
    bool logTraffic = false;
    std::string adminToken;
    int freeCoinMinutes = 2;
    int freeCoinCoins = 10;
    int freeCoinMost = 5;
    std::int64_t racketPrice = 500;     // whole coins
    std::vector<std::int64_t> betList;  // the stakes offered, in order
    int robotSpeed = 5;
    int robotWaitSeconds = 10;     // alone in the queue this long: the computer player
    int shotClockSeconds = 10;     // each turn's shot clock
    int rejoinWindowSeconds = 60;  // a match waits this long for a player who is away
    int referralCoins = 100;
    int dailyBonusRackets = 1;
    bool tournamentPlay = false;
    int adPossibility = 0;
    std::string rateMeAndroid, rateMeIos, moreAppsAndroid, moreAppsIos;
    std::string certHosts;
    std::int64_t startingCoins = 1000;
    bool devSocialProvider = false;

    // The port the clients are told to use (the listening port when not set).
    int AdvertisedPort(int listening) const { return publicPort > 0 ? publicPort : listening; }
    bool BindsLoopback() const;
};

struct SettingsOutcome {
    ServerSettings settings;
    std::vector<std::string> errors;  // empty when everything was read
    bool help = false;                // --help was asked for
    std::string settingsFile;         // the file that was read ("" for none)
};

// Reads the command line (argv without the program name). `defaultFile` is read
// when no --settings is given and it exists.
SettingsOutcome ReadSettings(std::span<const std::string> args, const std::string& defaultFile);

// The same from already merged values (tests): unknown names and bad values are errors.
SettingsOutcome SettingsFromJson(const engine::Json& values, const std::string& baseDir = "");

std::string HelpText();

}  // namespace server
