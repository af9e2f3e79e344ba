/*
 * Keeps one process-wide table of settings, built in layers: defaults, then the file given to
 * Load, then environment variables, with Set changing single entries afterwards. Assign fits a
 * value to its known type before storing it. Load and Reset build a complete table first and swap
 * it in under the mutex, so readers see the old table or the new one, never a mixture. The typed
 * getters go through Lookup, which works on a copy.
 */
#include "engine/services/Settings.h"

#include <cstdlib>
#include <mutex>

#include "engine/Log.h"
#include "engine/services/FileStore.h"
#include "engine/services/SettingsTable.h"

namespace engine {
namespace {

struct SettingValues {
    std::mutex mutex;
    // False until the first Load, Reset, read or Set fills values.
    bool ready = false;
    bool readEnvironment = true;  // off after Reset, so tests see only their values
    Json values;
};

SettingValues& state() {
    // Built on first use, so settings can be read even during the start-up of other static
    // objects.
    static SettingValues s;
    return s;
}

// Puts `value` under `name`, converted to the table's type for known names.
// `from` names the source for the log line when the value does not fit.
void Assign(Json& values, const std::string& name, const Json& value, std::string_view from) {
    const SettingInfo* info = FindSetting(name);
    if (!info) {
        // Unknown names are stored as given, with no type check.
        values[name] = value;
        return;
    }
    Json converted = ConvertSetting(info->type, value);
    // Null marks a value that does not fit; the entry already there stays.
    if (converted.is_null()) {
        log::Warning("Settings: " + std::string(from) + " gives \"" + name +
                     "\" a value of the wrong type (" + json::Text(value) + "); kept " +
                     json::Text(values[name]));
        return;
    }
    values[name] = std::move(converted);
}

void ApplyEnvironment(Json& values) {
    auto apply = [&](const std::string& name) {
        std::string variable = SettingEnvironmentName(name);
        if (const char* text = std::getenv(variable.c_str())) {
            Assign(values, name, Json(std::string(text)), variable);
        }
    };
    for (const SettingInfo& info : SettingsTable()) apply(std::string(info.name));
    // The names are gathered first so that Assign does not write to the table while it is being
    // iterated.
    std::vector<std::string> others;
    for (const auto& [name, value] : values.items()) {
        if (!FindSetting(name)) others.push_back(name);
    }
    for (const std::string& name : others) apply(name);
}

// Values for a first read before any Load: defaults and the environment.
Json& Ready(SettingValues& s) {
    // The caller must hold the mutex, both for this check and for as long as it uses the returned
    // reference.
    if (!s.ready) {
        s.values = DefaultSettings();
        ApplyEnvironment(s.values);
        s.ready = true;
    }
    return s.values;
}

// A name the file never mentioned may still come from the environment.
std::optional<Json> Lookup(std::string_view name) {
    SettingValues& s = state();
    std::lock_guard lock(s.mutex);
    Json& values = Ready(s);
    auto it = values.find(name);
    // Returns a copy, because the table may change once the lock is released.
    if (it != values.end()) return *it;
    if (!s.readEnvironment) return std::nullopt;
    // Read afresh on each lookup and not stored, so All does not list such a name. Names already
    // in the table keep the value taken when it was built.
    if (const char* text = std::getenv(SettingEnvironmentName(name).c_str())) {
        return Json(std::string(text));
    }
    return std::nullopt;
}

}  // namespace

bool Settings::Load(const std::string& path) {
    Json values = DefaultSettings();
    bool ok = false;
    files::ReadResult read = files::ReadWholeFile(path);
    if (read.status != files::ReadStatus::Ok) {
        log::Warning("Settings: " + read.error + "; the defaults stay");
    } else {
        std::optional<Json> parsed = json::ParseQuietly(read.bytes).value;
        if (!parsed || !parsed->is_object()) {
            log::Error("Settings: " + path + " is damaged (not a JSON object); the defaults stay");
        } else {
            for (const auto& [name, value] : parsed->items()) Assign(values, name, value, path);
            ok = true;
        }
    }
    // Applied after the file, so the environment wins: for an untyped name with "a" in the file
    // and "b" in its variable, the result is "b".
    ApplyEnvironment(values);
    SettingValues& s = state();
    std::lock_guard lock(s.mutex);
    s.values = std::move(values);
    s.ready = true;
    s.readEnvironment = true;
    // False does not mean unchanged: after a failed read, earlier values still give way to
    // defaults plus the environment.
    return ok;
}

void Settings::Reset(const Json& values) {
    Json fresh = DefaultSettings();
    if (values.is_object()) {
        for (const auto& [name, value] : values.items()) Assign(fresh, name, value, "Reset");
    } else if (!values.is_null()) {
        log::Warning("Settings: Reset with something that is not an object; defaults only");
    }
    SettingValues& s = state();
    std::lock_guard lock(s.mutex);
    s.values = std::move(fresh);
    s.ready = true;
    // The environment stays out until the next Load turns it on again.
    s.readEnvironment = false;
}

std::string Settings::GetString(std::string_view name, std::string_view fallback) {
    std::optional<Json> value = Lookup(name);
    // Objects, arrays and null have no plain text form here, so they yield the fallback.
    if (!value || !(value->is_string() || value->is_number() || value->is_boolean())) {
        return std::string(fallback);
    }
    return json::Text(*value);
}

int Settings::GetInt(std::string_view name, int fallback) {
    std::optional<Json> value = Lookup(name);
    if (!value) return fallback;
    // Parsing the text form lets a number and a string of digits read alike, which matters for
    // untyped values from the environment. Text that does not parse gives the fallback.
    return json::ParseInt(json::Text(*value)).value_or(fallback);
}

float Settings::GetFloat(std::string_view name, float fallback) {
    std::optional<Json> value = Lookup(name);
    if (!value) return fallback;
    return json::ParseFloat(json::Text(*value)).value_or(fallback);
}

bool Settings::GetBool(std::string_view name, bool fallback) {
    std::optional<Json> value = Lookup(name);
    if (!value) return fallback;
    // Uses the same conversion as Assign, so untyped names follow the same rules for what counts
    // as a bool.
    Json converted = ConvertSetting(SettingType::Bool, *value);
    return converted.is_boolean() ? converted.get<bool>() : fallback;
}

void Settings::Set(std::string_view name, const Json& value) {
    SettingValues& s = state();
    std::lock_guard lock(s.mutex);
    // Ready runs first, so a Set before any Load lands on top of the defaults and is not
    // overwritten by a later first read. A later Load or Reset does discard it.
    Assign(Ready(s), std::string(name), value, "Set");
}

Json Settings::All() {
    SettingValues& s = state();
    std::lock_guard lock(s.mutex);
    // The copy is made before the lock is released, so the caller can use it freely.
    return Ready(s);
}

}  // namespace engine
