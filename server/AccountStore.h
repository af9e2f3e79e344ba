#pragma once
// The accounts table: what the login needs to create and find a player. Every
// call is one statement under the storage lock. Access tokens are stored only
// as their digests (Storage::SecretDigest), so the clear token exists only in
// the answer that issues it and in what the client presents.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "server/Storage.h"

namespace server {

struct Account {
    std::int64_t id = 0;
    std::string deviceId;
    std::string socialId;  // "" for a guest
    std::string name;
    // The clear access token: set only when this call issued it (CreateGuest,
    // IssueToken) or found the account by it (FindByToken); "" otherwise.
    std::string accessToken;
    std::int64_t coins = 0;
    std::int64_t rackets = 0;
    std::int64_t createdAt = 0;
};

class AccountStore {
  public:
    explicit AccountStore(Storage& storage) : storage_(storage) {}

    // A new guest with a fresh access token; nullopt on a storage error.
    std::optional<Account> CreateGuest(const std::string& deviceId, const std::string& name,
                                       std::int64_t coins, std::int64_t now);
    std::optional<Account> FindById(std::int64_t id);
    std::optional<Account> FindByToken(const std::string& accessToken);
    // A fresh access token for an existing account; the one it had stops
    // working. nullopt when the account does not exist or on a storage error.
    std::optional<std::string> IssueToken(std::int64_t id);
    // Changes a balance by delta; false when it would go below zero or the
    // account does not exist.
    bool AddCoins(std::int64_t id, std::int64_t delta);
    bool TouchLogin(std::int64_t id, std::int64_t now);

  private:
    // The account and its stored token digest.
    std::optional<std::pair<Account, std::string>> FindWhere(const char* where,
                                                             const std::string* text,
                                                             std::int64_t number);
    Storage& storage_;
};

}  // namespace server
