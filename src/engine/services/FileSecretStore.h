#pragma once
// The desktop secret store: `<folder>/<key>`, one owner-only file per value.

#include <string>

#include "engine/services/SecretStore.h"

namespace engine {

class FileSecretStore : public SecretStore {
  public:
    explicit FileSecretStore(std::string folder);

    std::optional<std::string> Get(std::string_view key) const override;
    bool Set(std::string_view key, std::string_view value) override;
    bool Delete(std::string_view key) override;

    // The file that holds `key` (valid keys only).
    std::string FileFor(std::string_view key) const;

  private:
    std::string folder_;
};

}  // namespace engine
