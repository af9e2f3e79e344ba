#pragma once
// The accounts table: what the login needs to create and find a player. Every
// call holds the storage lock for its whole work, and a call that writes more
// than one row does so in one transaction. Access tokens are stored only as
// their digests (Storage::SecretDigest), so the clear token exists only in the
// answer that issues it and in what the client presents.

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
    // IssueToken, SignInSocial) or found the account by it (FindByToken,
    // FindByCredentials); "" otherwise.
    std::string accessToken;
    std::int64_t coins = 0;
    std::int64_t rackets = 0;
    std::int64_t createdAt = 0;
    std::string email;
    std::string picture;  // address of the player's picture; "" for none
    // The saved customisation, as stored (the login answer checks the range).
    std::int64_t tableIndex = 1;
    std::int64_t batIndex = 1;
    std::string batColor;
    bool pushOn = true;
    std::optional<std::int64_t> dailyBonusAt;  // unix seconds of the last daily bonus

    bool IsGuest() const { return socialId.empty(); }
};

// What a verified social sign-in tells about its account.
struct SocialProfile {
    std::string socialId;
    std::string name;
    std::string email;
    std::string deviceId;
};

class AccountStore {
  public:
    explicit AccountStore(Storage& storage) : storage_(storage) {}

    // A new guest with a fresh access token and `coins` to start with; the
    // account and its "welcome" ledger row are written together. An empty
    // name becomes "Guest" and the account's id. nullopt on a storage error.
    std::optional<Account> CreateGuest(const std::string& deviceId, const std::string& name,
                                       std::int64_t coins, std::int64_t now);
    // The account of a verified social id with a fresh access token (the one it
    // had stops working). An unknown id is created from the profile with
    // `coins` and its "welcome" row; a known one keeps its name and e-mail.
    // `created` tells which. nullopt on a storage error.
    std::optional<Account> SignInSocial(const SocialProfile& profile, std::int64_t coins,
                                        std::int64_t now, bool* created = nullptr);
    std::optional<Account> FindById(std::int64_t id);
    std::optional<Account> FindByToken(const std::string& accessToken);
    // The account `id` when `accessToken` is its current token, compared in
    // constant time; nullopt for an unknown id, an empty or a wrong token, and
    // on a storage error (then *storageFailed is set, when given).
    std::optional<Account> FindByCredentials(std::int64_t id, const std::string& accessToken,
                                             bool* storageFailed = nullptr);
    // A fresh access token for an existing account; the one it had stops
    // working. nullopt when the account does not exist or on a storage error.
    std::optional<std::string> IssueToken(std::int64_t id);
    bool TouchLogin(std::int64_t id, std::int64_t now);

  private:
    // The account and its stored token digest.
    std::optional<std::pair<Account, std::string>> FindWhere(const char* where,
                                                             const std::string* text,
                                                             std::int64_t number,
                                                             bool* failed = nullptr);
    Storage& storage_;
};

}  // namespace server
