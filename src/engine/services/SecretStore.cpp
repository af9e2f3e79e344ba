/*
 * Implements the in-memory secret store, the key rule and the registration of secrets with the
 * logger. Set checks the key, registers the value for masking, then stores it, so a value held
 * here was offered to the mask before any Get could return it. The process's store is an unowned
 * pointer.
 */
#include "engine/services/SecretStore.h"

#include <map>

#include "engine/Log.h"

namespace engine {
namespace {

SecretStore* current = nullptr;

class MemorySecretStore : public SecretStore {
  public:
    std::optional<std::string> Get(std::string_view key) const override {
        auto it = values_.find(std::string(key));
        if (it == values_.end()) return std::nullopt;
        return it->second;
    }
    bool Set(std::string_view key, std::string_view value) override {
        if (!IsValidKey(key)) {
            log::Warning("Secrets: refused the key \"" + std::string(key) + "\"");
            return false;
        }
        MaskSecretInLog(value);
        values_[std::string(key)] = std::string(value);
        return true;
    }
    bool Delete(std::string_view key) override {
        // Erasing an unknown key does nothing, and the key is gone either way, so this still
        // succeeds.
        values_.erase(std::string(key));
        return true;
    }

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace

bool SecretStore::IsValidKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        // Explicit ASCII ranges do not depend on the locale. Path characters fail: "a/b" and "a.b"
        // are both refused.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

SecretStore* SecretStore::Current() {
    return current;
}
void SecretStore::SetCurrent(SecretStore* store) {
    current = store;
}

std::unique_ptr<SecretStore> MakeMemorySecretStore() {
    return std::make_unique<MemorySecretStore>();
}

void MaskSecretInLog(std::string_view value) {
    constexpr size_t kShortest = 6;
    // Five characters are left unmasked; six are registered.
    if (value.size() >= kShortest) log::AddSecret(std::string(value));
}

}  // namespace engine
