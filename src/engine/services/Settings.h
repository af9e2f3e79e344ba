#pragma once
// Deployment settings: read once from a JSON file, then overridden by the
// environment (TT_<NAME in upper case>, e.g. TT_AES_KEY). Secrets such as the
// AES key and IV live here, never in code.

#include <optional>
#include <string>
#include <string_view>

#include "engine/Json.h"

namespace engine {

class Settings {
  public:
    // Loads `path` (missing or damaged: a log line, the defaults stay).
    static bool Load(const std::string& path);
    // Replaces every value (tests): the defaults, overlaid by `values`; the
    // environment is not read.
    static void Reset(const Json& values);

    static std::string GetString(std::string_view name, std::string_view fallback = "");
    static int GetInt(std::string_view name, int fallback = 0);
    static float GetFloat(std::string_view name, float fallback = 0);
    static bool GetBool(std::string_view name, bool fallback = false);
    static void Set(std::string_view name, const Json& value);
    // Every value in use (known names with their defaults, plus any others).
    static Json All();
};

}  // namespace engine
