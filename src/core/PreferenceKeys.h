#pragma once
// Every key the game keeps in the device's preference store: its type, the value
// a read gets when the key is absent, and the values it accepts. All reads and
// writes go through here. A stored value of the wrong type or out of range reads
// as the key's default, with a log line; nothing throws.
//
// The access token "AT" is a secret: it is kept in the owner-only secret store
// (engine::SecretStore), never in the plain preference file and never in the log.

#include <climits>
#include <span>
#include <string>
#include <string_view>

namespace prefs {

enum class Kind {
    Int,     // stored as an integer
    Text,    // stored as text
    Secret,  // text kept in the secret store
    Marker,  // only ever deleted ("ground")
};

struct Key {
    std::string_view name;
    Kind kind = Kind::Text;
    int intDefault = 0;
    std::string_view textDefault = "";
    int min = INT_MIN;  // accepted integers
    int max = INT_MAX;
    std::span<const std::string_view> allowed = {};  // accepted texts; empty: any
};

inline constexpr std::string_view kOnOff[] = {"ON", "OFF"};
inline constexpr std::string_view kSessionKinds[] = {"", "GUEST", "FB"};

// clang-format off
// Customisation; "tableID" and "Oppbat" decide by their presence (GS checks the
// numbers against the available choices).
inline constexpr Key tableID{"tableID", Kind::Int, 0};
inline constexpr Key batID{"batID", Kind::Int, 0};
inline constexpr Key batcolor{"batcolor", Kind::Text, 0, ""};
inline constexpr Key Oppbat{"Oppbat", Kind::Int, 0};
inline constexpr Key Oppbatcolor{"Oppbatcolor", Kind::Text, 0, ""};
// A match has been set up and not yet closed (below 1: none pending).
inline constexpr Key PrevMatch{"PrevMatch", Kind::Int, 0};
// Session kind: "GUEST", "FB" or "" (logged out).
inline constexpr Key SSN{"SSN", Kind::Text, 0, "", INT_MIN, INT_MAX, kSessionKinds};
inline constexpr Key AT{"AT", Kind::Secret, 0, ""};
inline constexpr Key PER{"PER", Kind::Text, 0, ""};
inline constexpr Key FBL{"FBL", Kind::Int, 0};
inline constexpr Key NOTI{"NOTI", Kind::Text, 0, "ON", INT_MIN, INT_MAX, kOnOff};
inline constexpr Key SFX{"SFX", Kind::Text, 0, "ON", INT_MIN, INT_MAX, kOnOff};
// Minutes of one free-coin period.
inline constexpr Key RTI{"RTI", Kind::Int, 2, "", 1, 24 * 60};
inline constexpr Key HELP{"HELP", Kind::Int, 0, "", 0, 1};
inline constexpr Key first_install{"first_install", Kind::Text, 0, ""};
// The whole last tournament envelope, as JSON text.
inline constexpr Key SAVEDATA{"SAVEDATA", Kind::Text, 0, ""};
inline constexpr Key ground{"ground", Kind::Marker};
// Present while a tutorial match was interrupted by going to the background.
inline constexpr Key practice{"practice", Kind::Int, 0};
inline constexpr Key TotMatch{"TotMatch", Kind::Int, 0, "", 0};
inline constexpr Key TotSet{"TotSet", Kind::Int, 0, "", 0};
inline constexpr Key TotWin{"TotWin", Kind::Int, 0, "", 0};
inline constexpr Key SetWin{"SetWin", Kind::Int, 0, "", 0};
inline constexpr Key name{"name", Kind::Text, 0, ""};
inline constexpr Key frds{"frds", Kind::Text, 0, ""};
inline constexpr Key coin{"coin", Kind::Text, 0, ""};
inline constexpr Key racket{"racket", Kind::Text, 0, ""};
inline constexpr Key ImgPath{"ImgPath", Kind::Text, 0, ""};
inline constexpr Key PhotoPic{"PhotoPic", Kind::Text, 0, ""};
inline constexpr Key isselect{"isselect", Kind::Text, 0, ""};
inline constexpr Key PicUrlUser{"PicUrlUser", Kind::Text, 0, ""};
inline constexpr Key Gallery{"Gallery", Kind::Text, 0, ""};
inline constexpr Key Email{"Email", Kind::Text, 0, ""};
// clang-format on

// Every key above, in this order.
std::span<const Key> All();
// The key of that name, or nullptr.
const Key* Find(std::string_view keyName);

bool Has(const Key& key);
// The stored value, or the key's default when absent, of the wrong type or
// not accepted (with a log line for the last two).
int GetInt(const Key& key);
std::string GetString(const Key& key);
// Writes an accepted value; a value the key does not accept is refused with a
// log line (false). A secret is written to the secret store at once.
bool SetInt(const Key& key, int value);
bool SetString(const Key& key, std::string_view value);
void Delete(const Key& key);
// Deletes the key when present, then saves (the dispatcher's removals).
void CheckPrefebRemove(const Key& key);
// Flushes the store to disk; false (and a log line) when it could not.
bool Save();

// Moves an access token left in the plain preference file by an older build
// into the secret store.
void MoveSecretsOutOfPreferences();

}  // namespace prefs
