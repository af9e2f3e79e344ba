#pragma once
// Every deployment setting the game knows, in one table: name, type, default
// and what it is for. A deployment file or the environment may add others;
// they are kept as given and read by name.

#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

namespace engine {

enum class SettingType { Text, Int, Float, Bool };

struct SettingInfo {
    std::string_view name;
    SettingType type;
    std::string_view fallback;  // the default, written as the text of the value
    std::string_view help;
};

const std::vector<SettingInfo>& SettingsTable();
const SettingInfo* FindSetting(std::string_view name);

// The environment variable that overrides `name`: "TT_" + the name in upper
// case with every character that is not a letter or digit turned into '_'.
std::string SettingEnvironmentName(std::string_view name);

// Converts a value (from a file, the environment or the table) to the setting's
// type by the usual reading rule; a null Json when it does not convert.
Json ConvertSetting(SettingType type, const Json& value);

// The table's defaults as one object.
Json DefaultSettings();

}  // namespace engine
