// Files the game and the server read at start: preferences and settings.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "engine/services/FilePreferences.h"
#include "engine/services/Settings.h"
#include "server/ServerSettings.h"

namespace fuzzing {
namespace {

namespace fs = std::filesystem;

std::string ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsJsonObject(std::string_view text) {
    auto parsed = engine::json::ParseQuietly(text).value;
    return parsed && parsed->is_object();
}

bool Printable(const std::string& text) {
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// A server configuration that was accepted is one the server can run with.
bool Runnable(const server::ServerSettings& s) {
    return s.port >= 0 && s.port <= 65535 && s.publicPort >= 0 && s.publicPort <= 65535 &&
           s.threads >= 0 && s.threads <= 256 && s.pingIntervalMs >= 10 && s.pingTimeoutMs >= 10 &&
           s.connectTimeoutMs >= 10 && s.maxPayload >= 1024 && s.maxConnections >= 1 &&
           s.maintenanceRemoveAfter >= 0 && std::isfinite(s.androidVersion) &&
           std::isfinite(s.iosVersion) && s.aesKey.size() == 32 && s.aesIv.size() == 16 &&
           Printable(s.aesKey) && Printable(s.aesIv) && (!s.plain || s.BindsLoopback());
}

}  // namespace

Outcome FuzzPreferences(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string_view bytes = Text(data, size);
    std::string path = WriteScratchFile("preferences.json", bytes);
    std::error_code ec;
    fs::remove(path + ".corrupt", ec);

    engine::FilePreferences prefs(path);
    outcome.accepted = IsJsonObject(bytes);
    if (outcome.accepted) {
        outcome.held = prefs.values().is_object();
    } else {
        // A damaged file is kept aside as it was and the store starts empty.
        outcome.held =
            prefs.values().empty() && !fs::exists(path) && ReadBack(path + ".corrupt") == bytes;
    }
    for (const auto& [key, value] : prefs.values().items()) {
        static_cast<void>(prefs.GetInt(key));
        static_cast<void>(prefs.GetFloat(key));
        static_cast<void>(prefs.GetString(key));
    }
    // What was loaded saves, and loads back as the same values.
    outcome.held = outcome.held && prefs.Save();
    engine::FilePreferences again(path);
    outcome.held = outcome.held && again.values() == prefs.values();
    return outcome;
}

Outcome FuzzSettings(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    std::string_view bytes = Text(data, size);
    std::string path = WriteScratchFile("settings.json", bytes);
    bool object = IsJsonObject(bytes);

    // The game: a damaged file leaves the defaults; any value reads as any type.
    outcome.held = engine::Settings::Load(path) == object;
    const engine::Json all = engine::Settings::All();
    for (const auto& [name, value] : all.items()) {
        static_cast<void>(engine::Settings::GetString(name));
        static_cast<void>(engine::Settings::GetInt(name));
        static_cast<void>(engine::Settings::GetBool(name));
        float f = engine::Settings::GetFloat(name, 0.5f);
        outcome.held = outcome.held && std::isfinite(f);
    }
    engine::Settings::Reset(engine::Json::object());

    // The server: accepted settings are within the table's ranges; refused ones
    // say why.
    const std::vector<std::string> args = {"--settings", path};
    server::SettingsOutcome read = server::ReadSettings(args, "");
    outcome.accepted = object && read.errors.empty();
    if (read.errors.empty()) {
        outcome.held = outcome.held && object && Runnable(read.settings);
    } else {
        for (const std::string& error : read.errors) outcome.held = outcome.held && !error.empty();
    }
    return outcome;
}

}  // namespace fuzzing
