#pragma once
// The device's key-value preference store: int, float and text values by key,
// kept in memory and written only by Save(). Save writes a temporary file and
// renames it over the old one, so an interrupted save keeps the old content.
// A damaged file is reported in the log and replaced by an empty store.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Preferences {
  public:
    virtual ~Preferences() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // Getters return `fallback` when the key is missing or holds another type.
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;

    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;

    // Writes the store; false (and a log line) when it could not.
    virtual bool Save() = 0;

    // The process's store (set by the app or a test), or nullptr.
    static Preferences* Current();
    static void SetCurrent(Preferences* prefs);
};

// A JSON file on disk (the desktop store).
std::unique_ptr<Preferences> MakeFilePreferences(std::string path);
// Memory only; Save() counts calls (tests).
std::unique_ptr<Preferences> MakeMemoryPreferences();

}  // namespace engine
