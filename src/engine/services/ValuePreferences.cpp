/*
 * Keeps preferences in one JSON object and uses the JSON kind of each member as its type. Setters
 * choose the kind when they store; getters look the member up through Find and check its kind
 * before reading, so a mismatch gives the fallback instead of an exception. Nothing here saves the
 * table.
 */
#include "engine/services/ValuePreferences.h"

#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace engine {
namespace {

bool UsableKey(std::string_view key, std::string_view operation) {
    if (!key.empty()) return true;
    log::Warning("Preferences: " + std::string(operation) + " with an empty key ignored");
    return false;
}

// Text that is not valid UTF-8 cannot be written as JSON; its bad sequences
// become U+FFFD now, so the value in memory is the value that will be saved.
std::string ValidText(std::string_view key, std::string_view value) {
    Json text = std::string(value);
    // The replace handler matters: by default dump throws on invalid UTF-8. Parsing the printed
    // text back yields the repaired string.
    std::string printed = text.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string clean = Json::parse(printed).get<std::string>();
    if (clean != value) {
        log::Warning("Preferences: the text for \"" + std::string(key) +
                     "\" is not valid UTF-8; invalid bytes replaced");
    }
    return clean;
}

}  // namespace

// A default Json would be null; starting with an object keeps the table an object even while it is
// empty.
ValuePreferences::ValuePreferences() : values_(Json::object()) {}

// The pointer leads into the table, so use it before the table changes.
const Json* ValuePreferences::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

bool ValuePreferences::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

void ValuePreferences::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void ValuePreferences::DeleteAll() {
    values_ = Json::object();
}

// JSON keeps unsigned and signed integers as separate kinds, and is_number_integer is true for
// both. The unsigned test must therefore come first: read as int64, 18446744073709551615 would
// turn into -1 and pass the range check. A value outside int, such as 3000000000, gives the
// fallback rather than a wrapped number.
int ValuePreferences::GetInt(std::string_view key, int fallback) const {
    const Json* value = Find(key);
    if (!value) return fallback;
    if (value->is_number_unsigned()) {
        auto n = value->get<std::uint64_t>();
        return n <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                   ? static_cast<int>(n)
                   : fallback;
    }
    if (value->is_number_integer()) {
        auto n = value->get<std::int64_t>();
        bool fits = n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        return fits ? static_cast<int>(n) : fallback;
    }
    return fallback;
}

// An integer member is not converted: a stored 5 gives the fallback, a stored 5.0 is read.
float ValuePreferences::GetFloat(std::string_view key, float fallback) const {
    const Json* value = Find(key);
    if (!value || !value->is_number_float()) return fallback;
    return value->get<float>();
}

std::string ValuePreferences::GetString(std::string_view key, std::string_view fallback) const {
    const Json* value = Find(key);
    if (!value || !value->is_string()) return std::string(fallback);
    return value->get<std::string>();
}

void ValuePreferences::SetInt(std::string_view key, int value) {
    if (!UsableKey(key, "SetInt")) return;
    values_[std::string(key)] = static_cast<std::int64_t>(value);
}

void ValuePreferences::SetFloat(std::string_view key, float value) {
    if (!UsableKey(key, "SetFloat")) return;
    if (!std::isfinite(value)) {
        // JSON has no NaN or infinity; storing one would come back as null.
        log::Warning("Preferences: SetFloat(\"" + std::string(key) +
                     "\") with a value that is not finite ignored");
        return;
    }
    // The float is widened to the JSON double without loss, so GetFloat gets back exactly the same
    // value.
    values_[std::string(key)] = value;
}

void ValuePreferences::SetString(std::string_view key, std::string_view value) {
    if (!UsableKey(key, "SetString")) return;
    values_[std::string(key)] = ValidText(key, value);
}

}  // namespace engine
