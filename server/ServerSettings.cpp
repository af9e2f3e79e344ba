/*
 * Turns a settings file and the command line into one checked ServerSettings, driven by a single
 * table of rows. ReadSettings collects the raw arguments, merges the file first and the command
 * line over it, and passes the result to Build, which fills in defaults and makes the checks that
 * involve more than one row. Values travel as text until Build parses them. Problems are collected
 * as messages rather than thrown, so one run can report several, and the caller has to look at the
 * errors before using the settings.
 */
#include "server/ServerSettings.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace server {
namespace {

namespace fs = std::filesystem;

// Each row needs a matching read in Build to reach ServerSettings. For integers both ends of the
// range are allowed, and for a list the range holds for each entry. Fallbacks do not pass through
// Check or Resolve: one that did not parse would turn into 0 or false without an error, and a
// relative one such as "www" is not tied to the settings file's folder.
constexpr SettingRow kTable[] = {
    {"settings", SettingType::Path, "", 0, 0,
     "settings file (JSON); command-line values win over it"},
    {"bind", SettingType::Text, "127.0.0.1", 0, 0, "address to listen on"},
    {"port", SettingType::Integer, "8443", 0, 65535, "port to listen on (0: any free port)"},
    {"plain", SettingType::Switch, "false", 0, 0,
     "plain HTTP and WebSocket instead of TLS; only allowed on a loopback address"},
    {"data_dir", SettingType::Path, "tt-server-data", 0, 0,
     "folder for the database and the generated development certificates"},
    {"www_dir", SettingType::Path, "www", 0, 0, "folder of the web pages and the more-games list"},
    {"images_dir", SettingType::Path, "", 0, 0,
     "folder of the pictures served under /images/ (default: <data_dir>/images)"},
    {"database", SettingType::Path, "", 0, 0,
     "SQLite file (default: <data_dir>/tt-server.db) or a postgresql:// address"},
    {"redis", SettingType::Text, "", 0, 0,
     "redis://host:port[/db] shared by the instances of one game (none: this instance works "
     "alone)"},
    {"redis_prefix", SettingType::Text, "tt:", 0, 0,
     "prefix of every key and channel in that Redis (two games may share one)"},
    {"instance_lease_ms", SettingType::Integer, "15000", 300, 3600000,
     "how long an instance counts as alive after its last heartbeat (it beats every third)"},
    {"match_lease_ms", SettingType::Integer, "10000", 300, 3600000,
     "how long an instance holds a match after its last renewal; then another takes it over"},
    {"aes_key", SettingType::Text, "", 0, 0, "32-character key of the envelope cipher (required)"},
    {"aes_iv", SettingType::Text, "", 0, 0, "16-character IV of the envelope cipher (required)"},
    {"threads", SettingType::Integer, "0", 0, 256, "I/O threads (0: one per processor)"},
    {"ping_interval_ms", SettingType::Integer, "25000", 10, 3600000, "transport heartbeat period"},
    {"ping_timeout_ms", SettingType::Integer, "20000", 10, 3600000,
     "time a client has to answer a heartbeat"},
    {"connect_timeout_ms", SettingType::Integer, "45000", 10, 3600000,
     "time a client has to join the namespace"},
    {"max_payload", SettingType::Integer, "1000000", 1024, 100000000,
     "longest WebSocket message accepted, in bytes"},
    {"max_connections", SettingType::Integer, "20000", 1, 1000000,
     "open connections at most; further ones are refused"},
    {"max_pending_bytes", SettingType::Integer, "268435456", 65536, 1099511627776,
     "bytes waiting to be written over all connections at most; to stay under it the "
     "connections holding the most are closed"},
    {"max_pending_per_connection", SettingType::Integer, "16777216", 65536, 1099511627776,
     "bytes waiting to be written to one connection at most; above it the client is closed "
     "as reading too slowly"},
    {"public_host", SettingType::Text, "localhost", 0, 0, "game-server host sent by chooseServer"},
    {"public_port", SettingType::Integer, "0", 0, 65535,
     "game-server port sent by chooseServer (0: the listening port)"},
    {"android_version", SettingType::Decimal, "0", 0, 0, "lowest Android client version (AV)"},
    {"ios_version", SettingType::Decimal, "0", 0, 0, "lowest iPhone client version (IV)"},
    {"android_force_update", SettingType::Switch, "false", 0, 0, "Android update flag (AFDNV)"},
    {"ios_force_update", SettingType::Switch, "false", 0, 0, "iPhone update flag (IFDNV)"},
    {"maintenance", SettingType::Switch, "false", 0, 0, "server in maintenance (m_mode)"},
    {"maintenance_remove_after", SettingType::Integer, "0", 0, 31536000,
     "seconds until the maintenance ends (RemoveAfter)"},
    {"log_traffic", SettingType::Switch, "false", 0, 0, "log every decrypted message"},
    {"admin_token", SettingType::Text, "", 0, 0,
     "token of the administrator's switches under /admin/ (loopback only; none: no switches)"},
    {"free_coin_minutes", SettingType::Integer, "2", 1, 1440,
     "minutes of one free-coin period (COINS_COLLECTTIMER)"},
    {"free_coin_coins", SettingType::Integer, "10", 0, 1000000,
     "coins of one free-coin batch (TIME_INTERVAL_COINS)"},
    {"free_coin_most", SettingType::Integer, "5", 1, 1000,
     "free-coin batches that wait at most (COINS_COLLECTCOUNT)"},
    {"racket_price", SettingType::Integer, "500", 1, 1000000000,
     "coins per racket (ONE_RACKTE_COST)"},
    {"bet_list", SettingType::IntegerList, "100,500,1000,2500,5000", 1, 1000000000000000,
     "the stakes offered for a live match, in order (BETLISTR)"},
    {"robot_speed", SettingType::Integer, "5", 1, 10,
     "the computer opponent's strength (Robot_speed)"},
    {"robot_wait_seconds", SettingType::Integer, "10", 0, 3600,
     "seconds a player waits for an opponent before the computer player comes"},
    {"shot_clock_seconds", SettingType::Integer, "10", 1, 600,
     "seconds each turn of an online match may take"},
    {"rejoin_window_seconds", SettingType::Integer, "60", 0, 3600,
     "seconds a match waits for a player who is away (connection gone or app in the "
     "background)"},
    {"referral_coins", SettingType::Integer, "100", 0, 1000000, "referral reward (REF_COINS)"},
    {"daily_bonus_rackets", SettingType::Integer, "1", 0, 1000,
     "daily free rackets (DAILY_BONUS_RACKET)"},
    {"tournament_play", SettingType::Switch, "false", 0, 0,
     "tournaments offered (TOURNAMENT_PLAY)"},
    {"ad_possibility", SettingType::Integer, "0", 0, 100,
     "chance of a full-screen ad, per cent (ADD_POSSIBILITY)"},
    {"rate_me_android", SettingType::Text, "", 0, 0, "store page on Android (RATEME_ANDROID)"},
    {"rate_me_ios", SettingType::Text, "", 0, 0, "store page on iPhone (RATEME_IOS)"},
    {"more_apps_android", SettingType::Text, "", 0, 0,
     "more-games page on Android (MOREAPP_ANDROID)"},
    {"more_apps_ios", SettingType::Text, "", 0, 0, "more-games page on iPhone (MOREAPP_IOS)"},
    {"starting_coins", SettingType::Integer, "1000", 0, 1000000000,
     "coins a new account starts with"},
    {"dev_social_provider", SettingType::Switch, "false", 0, 0,
     "host the development social sign-in provider (POST /dev-social/token) and accept its "
     "tokens; without it every social sign-in is refused"},
    {"cert_hosts", SettingType::Text, "localhost", 0, 0,
     "comma-separated host names of the generated server certificate (127.0.0.1 and ::1 always)"},
};

// The name must match exactly. The pointer leads into the constant table and stays valid; nullptr
// means there is no such setting, which Merge reports as an error.
const SettingRow* FindRow(std::string_view name) {
    for (const auto& row : kTable)
        if (row.name == name) return &row;
    return nullptr;
}

// When problem is set, values is empty. Both are empty for a list without entries.
struct ListRead {
    std::vector<std::int64_t> values;
    std::string problem;  // "" when every entry is fine
};

// "[1, 2]" or "1,2": integers within the row's range, none twice, 32 at most.
ListRead IntegerList(const SettingRow& row, std::string_view text) {
    ListRead read;
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    // Takes off one pair of brackets, so "[100, 500]" and "100, 500" go through the same loop.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
        text = text.substr(1, text.size() - 2);
    // "[]" and blank text are an empty list, not a problem. Without this return the loop would see
    // one empty entry and refuse it.
    if (text.find_first_not_of(' ') == std::string_view::npos) return read;
    while (read.problem.empty()) {
        size_t comma = text.find(',');
        // With no comma left, comma is npos and substr gives the whole rest, which is the last
        // entry.
        std::string_view entry = text.substr(0, comma);
        while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
        while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
        std::int64_t value = 0;
        // The number has to fill the entire entry: "12x" stops early and is refused, as is one too
        // large for 64 bits. "1,,2" and "1,2," fail too, because each contains an empty entry.
        auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
        if (entry.empty() || ec != std::errc() || end != entry.data() + entry.size())
            read.problem = "is not a list of integers";
        else if (value < row.min || value > row.max)
            read.problem = "entries must be between " + std::to_string(row.min) + " and " +
                           std::to_string(row.max);
        else if (std::find(read.values.begin(), read.values.end(), value) != read.values.end())
            read.problem = "lists " + std::to_string(value) + " twice";
        else if (read.values.size() == 32)
            read.problem = "has more than 32 entries";
        // Also reached by an entry that has just failed. The loop condition then ends the reading
        // and the clear below drops everything, so no partial list gets out. The size test comes
        // before this push, so 32 entries pass and the 33rd is refused.
        read.values.push_back(value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (!read.problem.empty()) read.values.clear();
    return read;
}

// One value by its row's type; "" when it is fine, else the problem.
std::string Check(const SettingRow& row, const engine::Json& value) {
    // Judges the same text form that Merge stores, so what passes here can be parsed again by
    // Build.
    std::string text = engine::json::Text(value);
    switch (row.type) {
        case SettingType::Integer: {
            auto n = engine::json::ParseLong(text);
            if (!n) return "is not an integer";
            // Both limits are allowed values: for port, 0 and 65535 pass, while 65536 gives "must
            // be between 0 and 65535".
            if (*n < row.min || *n > row.max)
                return "must be between " + std::to_string(row.min) + " and " +
                       std::to_string(row.max);
            return "";
        }
        case SettingType::Decimal:
            return engine::json::ParseFloat(text) ? "" : "is not a number";
        case SettingType::Switch:
            return engine::json::ParseBool(text) ? "" : "is not true or false";
        case SettingType::IntegerList:
            return IntegerList(row, text).problem;
        default:
            // Text and Path rows accept a bare number or boolean as well; just objects and arrays
            // are refused.
            return value.is_object() || value.is_array() ? "is not a text" : "";
    }
}

// Makes a relative path start at baseDir: with "/srv/game", the path "../data" becomes
// "/srv/data". An empty path stays empty, which lets Build derive the images folder and the
// database from data_dir. An empty baseDir leaves the path as it was given. The clean-up works on
// the text alone and does not touch the disk.
std::string Resolve(const std::string& path, const std::string& baseDir) {
    // An address ("postgresql://...") is not a path of the settings file's folder.
    if (path.empty() || baseDir.empty() || fs::path(path).is_absolute() ||
        path.find("://") != std::string::npos)
        return path;
    return (fs::path(baseDir) / path).lexically_normal().string();
}

// The state carried from one source to the next: values maps table names to accepted text, and
// errors grows across all sources.
struct Merged {
    engine::Json values = engine::Json::object();
    std::vector<std::string> errors;
};

// Copies the known, well-formed values of `source` into `merged`.
void Merge(const engine::Json& source, const std::string& baseDir, std::string_view where,
           Merged& merged) {
    for (auto it = source.begin(); it != source.end(); ++it) {
        const SettingRow* row = FindRow(it.key());
        if (!row) {
            // A misspelt name is an error instead of being ignored. The loop goes on, so the
            // remaining entries are still checked.
            merged.errors.push_back(std::string(where) + ": unknown setting \"" + it.key() + "\"");
            continue;
        }
        // A refused value is not stored, so whatever an earlier source gave, or else the default,
        // stays in place beside the error.
        if (std::string problem = Check(*row, it.value()); !problem.empty()) {
            merged.errors.push_back(std::string(where) + ": " + it.key() + " " + problem);
            continue;
        }
        std::string text = engine::json::Text(it.value());
        // Assigning by key lets a later Merge overwrite an earlier one; this is how the command
        // line wins over the file.
        merged.values[it.key()] = row->type == SettingType::Path ? Resolve(text, baseDir) : text;
    }
}

// Fills in every field even when errors were already collected, so a filled result does not mean a
// valid one. Takes Merged by value: the errors are moved out, while the lambdas below go on
// reading its values.
SettingsOutcome Build(Merged merged) {
    SettingsOutcome outcome;
    outcome.errors = std::move(merged.errors);
    // The merged text, or the row's default if no source gave one. FindRow is dereferenced
    // untested here, so each name used below must exist in the table; a typo would be a null
    // dereference.
    auto text = [&](std::string_view name) {
        auto it = merged.values.find(std::string(name));
        if (it != merged.values.end()) return it->get<std::string>();
        return std::string(FindRow(name)->fallback);
    };
    // Narrows to int, so use it only for rows whose maximum fits, such as max_payload with
    // 100000000. The 0 stands in only for text that does not parse, which Check has already kept
    // out of the merged values.
    auto integer = [&](std::string_view name) {
        return static_cast<int>(engine::json::ParseLong(text(name)).value_or(0));
    };
    // For rows that may exceed a 32-bit int: max_pending_bytes goes up to 1099511627776, which
    // integer would cut off.
    auto wide = [&](std::string_view name) {
        return static_cast<std::int64_t>(engine::json::ParseLong(text(name)).value_or(0));
    };
    auto decimal = [&](std::string_view name) {
        return engine::json::ParseFloat(text(name)).value_or(0);
    };
    auto flag = [&](std::string_view name) {
        return engine::json::ParseBool(text(name)).value_or(false);
    };
    ServerSettings& s = outcome.settings;
    s.bindAddress = text("bind");
    s.port = integer("port");
    s.plain = flag("plain");
    s.dataDir = text("data_dir");
    s.wwwDir = text("www_dir");
    s.imagesDir = text("images_dir");
    // Needs dataDir, so data_dir must be read first. With the default data_dir this gives
    // "tt-server-data/images". The database below is derived in the same way, and since data_dir
    // is already resolved, both follow it into the settings file's folder.
    if (s.imagesDir.empty()) s.imagesDir = (fs::path(s.dataDir) / "images").string();
    s.database = text("database");
    if (s.database.empty()) s.database = (fs::path(s.dataDir) / "tt-server.db").string();
    s.redis = text("redis");
    s.redisPrefix = text("redis_prefix");
    s.instanceLeaseMs = integer("instance_lease_ms");
    s.matchLeaseMs = integer("match_lease_ms");
    s.aesKey = text("aes_key");
    s.aesIv = text("aes_iv");
    s.threads = integer("threads");
    s.pingIntervalMs = integer("ping_interval_ms");
    s.pingTimeoutMs = integer("ping_timeout_ms");
    s.connectTimeoutMs = integer("connect_timeout_ms");
    s.maxPayload = integer("max_payload");
    s.maxConnections = integer("max_connections");
    s.maxPendingBytes = wide("max_pending_bytes");
    s.maxPendingPerConnection = wide("max_pending_per_connection");
    s.publicHost = text("public_host");
    s.publicPort = integer("public_port");
    s.androidVersion = decimal("android_version");
    s.iosVersion = decimal("ios_version");
    s.androidForceUpdate = flag("android_force_update");
    s.iosForceUpdate = flag("ios_force_update");
    s.maintenance = flag("maintenance");
    s.maintenanceRemoveAfter = integer("maintenance_remove_after");
    s.logTraffic = flag("log_traffic");
    s.certHosts = text("cert_hosts");
    s.adminToken = text("admin_token");
    s.freeCoinMinutes = integer("free_coin_minutes");
    s.freeCoinCoins = integer("free_coin_coins");
    s.freeCoinMost = integer("free_coin_most");
    s.racketPrice = wide("racket_price");
    // Parses the stored text or the default again, keeping the order given: the default yields
    // five stakes, from 100 to 5000.
    s.betList = IntegerList(*FindRow("bet_list"), text("bet_list")).values;
    s.robotSpeed = integer("robot_speed");
    s.robotWaitSeconds = integer("robot_wait_seconds");
    s.shotClockSeconds = integer("shot_clock_seconds");
    s.rejoinWindowSeconds = integer("rejoin_window_seconds");
    s.referralCoins = integer("referral_coins");
    s.dailyBonusRackets = integer("daily_bonus_rackets");
    s.tournamentPlay = flag("tournament_play");
    s.adPossibility = integer("ad_possibility");
    s.rateMeAndroid = text("rate_me_android");
    s.rateMeIos = text("rate_me_ios");
    s.moreAppsAndroid = text("more_apps_android");
    s.moreAppsIos = text("more_apps_ios");
    s.startingCoins = wide("starting_coins");
    s.devSocialProvider = flag("dev_social_provider");

    // size() counts bytes, so a character that takes two bytes in UTF-8 would count twice. The
    // ASCII check below makes bytes and characters agree.
    if (s.aesKey.size() != 32) outcome.errors.push_back("aes_key must be 32 characters");
    if (s.aesIv.size() != 16) outcome.errors.push_back("aes_iv must be 16 characters");
    for (const std::string* secret : {&s.aesKey, &s.aesIv}) {
        for (char c : *secret) {
            // Accepts the range from space to tilde. The cast makes the comparison the same
            // whether char is signed or not: bytes from 0x80 up count as 128 to 255 and are
            // refused.
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                outcome.errors.push_back("aes_key and aes_iv must be printable ASCII");
                // Leaves only the inner loop, so each of the two values adds this message at most
                // once, however many bad characters it has.
                break;
            }
        }
    }
    boost::system::error_code ec;
    boost::asio::ip::make_address(s.bindAddress, ec);
    // Only literal addresses parse; a host name such as "localhost" is refused without a lookup.
    // The loopback rule for plain is tested only when the address parsed, so a bad bind gives one
    // error, not two.
    if (ec)
        outcome.errors.push_back("bind \"" + s.bindAddress + "\" is not an IP address");
    else if (s.plain && !s.BindsLoopback())
        outcome.errors.push_back(
            "plain is only allowed on a loopback address (bind 127.0.0.1 or ::1)");
    return outcome;
}

// On failure returns nullopt and sets error, with different messages for a file that cannot be
// opened and one whose content does not fit.
std::optional<engine::Json> ReadFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read settings file " + path;
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string body = text.str();
    std::optional<engine::Json> value = engine::json::ParseQuietly(body).value;
    // Valid JSON of another shape, such as an array, is refused as well, because Merge looks up
    // each entry by its key.
    if (!value || !value->is_object()) {
        error = "settings file " + path + " is not a JSON object";
        return std::nullopt;
    }
    return value;
}

}  // namespace

// The span refers to the constant table, so it stays valid for the whole run and may be kept.
std::span<const SettingRow> SettingsTable() {
    return kTable;
}

bool ServerSettings::BindsLoopback() const {
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(bindAddress, ec);
    // An address that does not parse counts as not loopback, so a caller gets the stricter answer.
    return !ec && address.is_loopback();
}

SettingsOutcome SettingsFromJson(const engine::Json& values, const std::string& baseDir) {
    Merged merged;
    // Anything but an object is passed over, and Build then works from the defaults alone.
    if (values.is_object()) Merge(values, baseDir, "settings", merged);
    return Build(std::move(merged));
}

SettingsOutcome ReadSettings(std::span<const std::string> args, const std::string& defaultFile) {
    // Raw arguments are gathered apart from the merged values: the command line has to be read
    // first, since it may name the settings file, but merged last, so that it wins.
    Merged fromLine;
    bool help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            // Reading goes on after --help, so the outcome still carries settings and errors; the
            // caller decides what to do with the flag.
            help = true;
            continue;
        }
        // Tests for "--" at the start only. A single-dash argument other than -h ends up here as
        // unexpected.
        if (arg.rfind("--", 0) != 0) {
            fromLine.errors.push_back("unexpected argument \"" + arg + "\"");
            continue;
        }
        arg = arg.substr(2);
        std::string name = arg, value;
        bool inlineValue = false;
        // Splits at the first "=", so the value may contain more: "--redis-prefix=a=b" gives
        // redis_prefix the value "a=b". The flag inlineValue tells "--name=" with an empty value
        // from a name with no value at all.
        if (size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        // "--data-dir" names the setting "data_dir"; the value keeps its dashes.
        std::replace(name.begin(), name.end(), '-', '_');
        if (!inlineValue) {
            // A switch does not take the next argument: after "--plain false", plain is true and
            // "false" is reported as unexpected. To turn one off, write "--plain=false".
            if (const SettingRow* row = FindRow(name); row && row->type == SettingType::Switch) {
                value = "true";
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it looks like, so a value may begin with
                // dashes, and moves i on so that it is not read as a name. An unknown name takes
                // one too and is reported later by Merge.
                value = args[++i];
            } else {
                fromLine.errors.push_back("--" + name + " needs a value");
                continue;
            }
        }
        // Nothing is checked yet; if a name is repeated, the last value stays.
        fromLine.values[name] = value;
    }
    Merged merged;
    std::string file;
    if (auto it = fromLine.values.find("settings"); it != fromLine.values.end()) {
        // A file named on the command line is not tested for existence, so a missing one becomes
        // an error from ReadFile, whereas a missing default file is passed over. "--settings="
        // leaves file empty, which reads no file, not even the default.
        file = it->get<std::string>();
    } else if (!defaultFile.empty() && fs::exists(defaultFile)) {
        file = defaultFile;
    }
    if (!file.empty()) {
        std::string error;
        if (auto values = ReadFile(file, error)) {
            engine::Json content = *values;
            // One settings file cannot lead to another: the key is dropped before the checks,
            // without an error.
            content.erase("settings");
            // Made absolute first, because a bare name like "a.json" has an empty parent path, and
            // an empty baseDir would switch Resolve off.
            Merge(content, fs::absolute(file).parent_path().string(), file, merged);
        } else {
            merged.errors.push_back(error);
        }
    }
    // Must follow the file's Merge: with port 9000 in the file and --port=9001 here, 9001 stays.
    // The empty baseDir leaves relative paths to the working directory.
    Merge(fromLine.values, "", "command line", merged);
    for (auto& e : fromLine.errors) merged.errors.push_back(std::move(e));
    SettingsOutcome outcome = Build(std::move(merged));
    outcome.help = help;
    outcome.settingsFile = file;
    return outcome;
}

std::string HelpText() {
    std::string out =
        "tt-server: development game server (web configuration, pictures, web pages and the\n"
        "socket.io game server on one port).\n\n"
        "Usage: tt-server [--settings FILE] [--name=value ...]\n\n"
        "Every setting can be given in the settings file (JSON, same names) or on the command "
        "line.\n"
        "Switches given alone mean true (--plain).\n\n";
    // Built from the table, so a new row shows up in the help without a change here.
    for (const auto& row : kTable) {
        std::string line = "  --" + std::string(row.name);
        if (row.type != SettingType::Switch) line += "=VALUE";
        // Lines up the help texts at column 32 and keeps at least one space. "  --port=VALUE" has
        // 14 characters and is padded to 32; "  --max_pending_per_connection=VALUE" has 36 and
        // grows to 37.
        line.resize(std::max<size_t>(line.size() + 1, 32), ' ');
        out += line + std::string(row.help);
        if (!row.fallback.empty()) out += " [" + std::string(row.fallback) + "]";
        out += "\n";
    }
    out += "  --help                        this text\n";
    return out;
}

}  // namespace server
