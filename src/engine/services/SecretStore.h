#pragma once
// Values that must not sit in the plain preference file (the social access
// token): one value per key, each in its own owner-only file (mode 0600, in a
// 0700 folder), replaced atomically on every Set. Values read or written are
// registered with the logger, so they never reach the log in the clear.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SecretStore {
  public:
    virtual ~SecretStore() = default;

    // nullopt when the key is unknown or unreadable (logged).
    virtual std::optional<std::string> Get(std::string_view key) const = 0;
    // Written at once; false (and a log line) when it could not be.
    virtual bool Set(std::string_view key, std::string_view value) = 0;
    // True when the key is gone afterwards.
    virtual bool Delete(std::string_view key) = 0;

    // Keys are 1 to 64 letters, digits, '_' or '-' (they name files).
    static bool IsValidKey(std::string_view key);

    // The process's store (set by the app or a test), or nullptr.
    static SecretStore* Current();
    static void SetCurrent(SecretStore* store);
};

// Files in `folder` (the app uses DataFile("secrets")).
std::unique_ptr<SecretStore> MakeFileSecretStore(std::string folder);
// Memory only (tests).
std::unique_ptr<SecretStore> MakeMemorySecretStore();

// Registers a secret value with the logger's mask (short values are not
// registered: masking every "1" would ruin the log).
void MaskSecretInLog(std::string_view value);

}  // namespace engine
