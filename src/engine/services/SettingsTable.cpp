/*
 * Holds the built-in settings as rows of text and turns setting values into typed JSON.
 * DefaultSettings walks the table and sends each default through ConvertSetting, so a default is
 * read by the same rule as a value that arrives as text. FindSetting searches the same table by
 * name, while the environment name is worked out from the setting's name alone, so it also works
 * for names the table does not list. The only state is the table, which is built once and never
 * changes.
 */
#include "engine/services/SettingsTable.h"

#include <cctype>

namespace engine {

// A function-local static is built on the first call, so the table is ready even when another
// static initialiser asks for it. The rows hold string_views of literals, which live as long as
// the program.
const std::vector<SettingInfo>& SettingsTable() {
    // Secrets (AES key and IV, billing key) have no default: they come from the
    // deployment file or the environment only.
    static const std::vector<SettingInfo> table = {
        {"version", SettingType::Float, "1.0",
         "The client's own version, compared with the server's minimum version"},
        {"platform", SettingType::Text, "android",
         "Platform kind the client reports: \"android\" or \"iphone\""},
        {"server_type", SettingType::Int, "0",
         "Which web configuration address is used: 0 live, 1 development, 2 local"},
        {"connection_type", SettingType::Int, "0",
         "0: ask the web configuration endpoint for the game server; "
         "1: connect to game_server_url directly"},
        {"web_config_url_live", SettingType::Text, "",
         "Base address of the live web configuration endpoint, ending with \"/\""},
        {"web_config_url_dev", SettingType::Text, "",
         "Base address of the development web configuration endpoint, ending with \"/\""},
        {"web_config_url_local", SettingType::Text, "",
         "Base address of the local web configuration endpoint, ending with \"/\""},
        {"game_server_url", SettingType::Text, "",
         "Fixed game-server WebSocket address, ending with "
         "\"/socket.io/?EIO=4&transport=websocket\""},
        {"aes_key", SettingType::Text, "",
         "AES key shared with the game server: 32 ASCII characters"},
        {"aes_iv", SettingType::Text, "",
         "AES IV shared with the game server: 16 ASCII characters"},
        {"billing_key", SettingType::Text, "",
         "Google Play billing public key: a 2048-bit RSA key as Base64 text"},
        {"ad_unit_id", SettingType::Text, "", "Ad unit id of the interstitial ads"},
        {"rate_me_android", SettingType::Text, "", "Store page of the game on Android"},
        {"rate_me_ios", SettingType::Text, "", "Store page of the game on iPhone"},
        {"more_apps_android", SettingType::Text, "", "Address of the more-games list on Android"},
        {"more_apps_ios", SettingType::Text, "", "Address of the more-games list on iPhone"},
        {"web_server_url", SettingType::Text, "",
         "Base address of the maker's web server (privacy and terms pages), ending with \"/\""},
        {"network_reachability", SettingType::Text, "",
         "Forces the reachability the device reports: \"none\", \"carrier\" or \"local\"; "
         "empty: detect it"},
        {"socket_ca_file", SettingType::Text, "",
         "Extra CA certificate (PEM) trusted for wss:// and https://, e.g. the development "
         "server's dev-ca.pem"},
        {"social_provider_url", SettingType::Text, "",
         "Base address of the social sign-in provider, ending with \"/\" (the game POSTs to "
         "it + \"token\"), e.g. https://127.0.0.1:PORT/dev-social/; empty: no social login"},
        {"socket_allow_plain_loopback", SettingType::Bool, "false",
         "Allows plain ws:// to an address of this machine (development and tests)"},
        {"assets_dir", SettingType::Text, "",
         "Folder of the game's data files (layouts); empty: the source tree's assets/"},
    };
    return table;
}

// The match is exact, including case, and the first row with the name wins. The result points into
// the static table: it stays valid, and the caller must not delete it. A name outside the table
// gives nullptr.
const SettingInfo* FindSetting(std::string_view name) {
    for (const SettingInfo& info : SettingsTable()) {
        if (info.name == name) return &info;
    }
    return nullptr;
}

// Works byte by byte: "ad_unit_id" becomes "TT_AD_UNIT_ID", and "a.b-c" becomes "TT_A_B_C". The
// mapping cannot be reversed, since different punctuation ends up as the same '_'.
std::string SettingEnvironmentName(std::string_view name) {
    std::string out = "TT_";
    for (char c : name) {
        // The character functions need a non-negative argument, and plain char may be signed. The
        // test against 0x80 keeps the result independent of the locale: each byte of a non-ASCII
        // character becomes '_'.
        auto u = static_cast<unsigned char>(c);
        out += std::isalnum(u) && u < 0x80 ? static_cast<char>(std::toupper(u)) : '_';
    }
    return out;
}

// Text settings keep a string as it is; the other types go through one text form and are then
// parsed. Null, arrays and objects do not convert to any type and give null.
Json ConvertSetting(SettingType type, const Json& value) {
    if (type == SettingType::Text) {
        if (value.is_string()) return value;
        // Lets a file give a Text setting as a bare number or boolean, without quotes.
        if (value.is_number() || value.is_boolean()) return json::Text(value);
        return nullptr;
    }
    if (!value.is_string() && !value.is_number() && !value.is_boolean()) return nullptr;
    // One text form lets a quoted and an unquoted number share the parsers below.
    const std::string text = json::Text(value);
    switch (type) {
        case SettingType::Int:
            if (auto n = json::ParseInt(text)) return *n;
            return nullptr;
        case SettingType::Float:
            if (auto f = json::ParseFloat(text)) return *f;
            return nullptr;
        case SettingType::Bool:
            // The digits are tested first, so "1" and "0" are accepted whatever ParseBool makes of
            // them.
            if (text == "1") return true;
            if (text == "0") return false;
            if (auto b = json::ParseBool(text)) return *b;
            return nullptr;
        // Text has already returned above; the case is listed so that the switch names every type.
        case SettingType::Text:
            break;
    }
    return nullptr;
}

// Each row gets a member under its name. A default that did not convert to its row's type would be
// stored as null, so a new row's text must fit its type.
Json DefaultSettings() {
    Json values = Json::object();
    for (const SettingInfo& info : SettingsTable()) {
        values[std::string(info.name)] = ConvertSetting(info.type, std::string(info.fallback));
    }
    return values;
}

}  // namespace engine
