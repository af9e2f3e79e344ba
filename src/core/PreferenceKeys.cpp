/*
 * Reads and writes the device's stored settings through Key descriptions: the key's kind routes a
 * call to the plain preference store or the secret store, and its limits decide whether a plain
 * value passes. Both stores are looked up afresh on each call, so a missing store yields a
 * default, false or no action. SetInt, SetString and Delete do not call Save, so a caller that
 * needs a plain value on disk must do so; CheckPrefebRemove and MoveSecretsOutOfPreferences save
 * by themselves.
 */
#include "core/PreferenceKeys.h"

#include <algorithm>
#include <array>

#include "engine/Log.h"
#include "engine/services/Preferences.h"
#include "engine/services/SecretStore.h"

namespace prefs {
namespace {

// A key declared in the header but left out here is not found by Find and, if it is a secret, is
// passed over by MoveSecretsOutOfPreferences. The order follows the header's declarations, as All
// promises.
constexpr std::array kAll = {
    tableID, batID,    batcolor, Oppbat,   Oppbatcolor, PrevMatch,  SSN,           AT,
    PER,     FBL,      NOTI,     SFX,      RTI,         HELP,       first_install, SAVEDATA,
    ground,  practice, TotMatch, TotSet,   TotWin,      SetWin,     name,          frds,
    coin,    racket,   ImgPath,  PhotoPic, isselect,    PicUrlUser, Gallery,       Email,
};

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// May return nullptr, so callers must test the result. Has and Delete ask Current directly
// instead, which keeps them silent when there is no store.
engine::Preferences* Store(const Key& key) {
    engine::Preferences* store = engine::Preferences::Current();
    if (store == nullptr)
        engine::log::Warning("Preferences: no store for " + Quoted(key.name) + ", default used");
    return store;
}

engine::SecretStore* Secrets(const Key& key) {
    engine::SecretStore* secrets = engine::SecretStore::Current();
    if (secrets == nullptr)
        engine::log::Warning("Preferences: no secret store for " + Quoted(key.name));
    return secrets;
}

// Both bounds are inclusive: RTI takes 1 to 1440, so 0 and 1441 are refused.
bool Accepts(const Key& key, int value) {
    return value >= key.min && value <= key.max;
}

// Texts are compared exactly, case included: NOTI takes "ON" but not "on".
bool Accepts(const Key& key, std::string_view value) {
    if (key.allowed.empty()) return true;
    return std::find(key.allowed.begin(), key.allowed.end(), value) != key.allowed.end();
}

// True means the call must stop. Text access also lets a Secret key through, so GetString and
// SetString have to branch on Secret before they touch the plain store. A Marker key matches
// neither wanted kind and is refused by all four getters and setters; only presence checks and
// deletion work on it.
bool WrongKind(const Key& key, Kind wanted) {
    bool ok = key.kind == wanted || (wanted == Kind::Text && key.kind == Kind::Secret);
    if (!ok) engine::log::Error("Preferences: " + Quoted(key.name) + " is not read that way");
    return !ok;
}

}  // namespace

std::span<const Key> All() {
    return kAll;
}

const Key* Find(std::string_view keyName) {
    for (const Key& key : kAll)
        if (key.name == keyName) return &key;
    return nullptr;
}

// Tests presence only, not type or range, so a key can be present while GetInt still answers its
// default.
bool Has(const Key& key) {
    if (key.kind == Kind::Secret) {
        engine::SecretStore* secrets = engine::SecretStore::Current();
        return secrets != nullptr && secrets->Get(key.name).has_value();
    }
    engine::Preferences* store = engine::Preferences::Current();
    return store != nullptr && store->HasKey(key.name);
}

int GetInt(const Key& key) {
    if (WrongKind(key, Kind::Int)) return key.intDefault;
    engine::Preferences* store = Store(key);
    if (store == nullptr || !store->HasKey(key.name)) return key.intDefault;
    // The store answers the fallback for a value of another type: two
    // different fallbacks that both come back mean the value is not an integer.
    int value = store->GetInt(key.name, INT_MIN);
    // A stored text gives INT_MIN and then INT_MAX, so the default is used. A stored integer that
    // happens to be INT_MIN gives INT_MIN both times and goes on as a real value.
    if (value == INT_MIN && store->GetInt(key.name, INT_MAX) == INT_MAX) {
        engine::log::Warning("Preferences: " + Quoted(key.name) +
                             " does not hold an integer, default " +
                             std::to_string(key.intDefault) + " used");
        return key.intDefault;
    }
    // Checked on reading as well as on writing, since the store may hold a value that did not come
    // through SetInt. A stored HELP of 2 reads as 0; the stored 2 itself is left in place.
    if (!Accepts(key, value)) {
        engine::log::Warning("Preferences: " + Quoted(key.name) + " = " + std::to_string(value) +
                             " is out of range, default " + std::to_string(key.intDefault) +
                             " used");
        return key.intDefault;
    }
    return value;
}

std::string GetString(const Key& key) {
    if (WrongKind(key, Kind::Text)) return std::string(key.textDefault);
    // Secrets return from this branch, before the warnings below that quote the stored value in
    // the log.
    if (key.kind == Kind::Secret) {
        engine::SecretStore* secrets = Secrets(key);
        auto value = secrets != nullptr ? secrets->Get(key.name) : std::nullopt;
        return value ? *value : std::string(key.textDefault);
    }
    engine::Preferences* store = Store(key);
    if (store == nullptr || !store->HasKey(key.name)) return std::string(key.textDefault);
    // The same two-fallback test as in GetInt. A stored text equal to kProbeA comes back as
    // kProbeA on the second read too, not as kProbeB, and so still counts as text. The "?" also
    // ends the hex escape, which would otherwise take in the letter after it.
    static constexpr std::string_view kProbeA = "\x01?a", kProbeB = "\x01?b";
    std::string value = store->GetString(key.name, kProbeA);
    if (value == kProbeA && store->GetString(key.name, kProbeB) == kProbeB) {
        engine::log::Warning("Preferences: " + Quoted(key.name) +
                             " does not hold a text, default " + Quoted(key.textDefault) + " used");
        return std::string(key.textDefault);
    }
    if (!Accepts(key, value)) {
        engine::log::Warning("Preferences: " + Quoted(key.name) + " = " + Quoted(value) +
                             " is not accepted, default " + Quoted(key.textDefault) + " used");
        return std::string(key.textDefault);
    }
    return value;
}

bool SetInt(const Key& key, int value) {
    if (WrongKind(key, Kind::Int)) return false;
    if (!Accepts(key, value)) {
        engine::log::Warning("Preferences: " + std::to_string(value) + " refused for " +
                             Quoted(key.name));
        return false;
    }
    engine::Preferences* store = Store(key);
    if (store == nullptr) return false;
    store->SetInt(key.name, value);
    // True means the value was handed to the store, not that it has reached the disk.
    return true;
}

bool SetString(const Key& key, std::string_view value) {
    if (WrongKind(key, Kind::Text)) return false;
    // Has to come before the Accepts test, whose refusal writes the value to the log.
    if (key.kind == Kind::Secret) {
        engine::SecretStore* secrets = Secrets(key);
        return secrets != nullptr && secrets->Set(key.name, value);
    }
    if (!Accepts(key, value)) {
        engine::log::Warning("Preferences: " + Quoted(value) + " refused for " + Quoted(key.name));
        return false;
    }
    engine::Preferences* store = Store(key);
    if (store == nullptr) return false;
    store->SetString(key.name, value);
    return true;
}

void Delete(const Key& key) {
    if (key.kind == Kind::Secret) {
        if (engine::SecretStore* secrets = engine::SecretStore::Current())
            secrets->Delete(key.name);
        return;
    }
    if (engine::Preferences* store = engine::Preferences::Current()) store->DeleteKey(key.name);
}

// An absent key returns early, so nothing is written to disk when there is nothing to remove.
void CheckPrefebRemove(const Key& key) {
    if (!Has(key)) return;
    Delete(key);
    Save();
}

bool Save() {
    engine::Preferences* store = engine::Preferences::Current();
    if (store == nullptr) {
        engine::log::Warning("Preferences: no store to save");
        return false;
    }
    return store->Save();
}

// Can be called repeatedly: once a key has left the plain store, the loop skips it. The plain copy
// is deleted only after the checks below, so a failed write to the secret store leaves it there
// for the next call.
void MoveSecretsOutOfPreferences() {
    engine::Preferences* store = engine::Preferences::Current();
    if (store == nullptr) return;
    for (const Key& key : kAll) {
        if (key.kind != Kind::Secret || !store->HasKey(key.name)) continue;
        std::string value = store->GetString(key.name, "");
        // Done before the value is passed on, so the masking is already in place when Set runs.
        engine::MaskSecretInLog(value);
        engine::SecretStore* secrets = engine::SecretStore::Current();
        if (secrets == nullptr) continue;  // keep it until there is a safe place
        // A token already in the secret store wins, and the plain one is then deleted without
        // being copied. An empty value is not copied either.
        if (!value.empty() && !secrets->Get(key.name)) {
            if (!secrets->Set(key.name, value)) continue;
        }
        store->DeleteKey(key.name);
        store->Save();
        engine::log::Info("Preferences: " + Quoted(key.name) + " moved to the secret store");
    }
}

}  // namespace prefs
