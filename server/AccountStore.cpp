#include "server/AccountStore.h"

#include <openssl/rand.h>

#include "engine/Log.h"
#include "protocol/Base64.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

constexpr const char* kColumns =
    "SELECT id, device_id, IFNULL(social_id, ''), name, coins, rackets, created_at, "
    "IFNULL(token_digest, '') FROM accounts WHERE ";

std::string NewToken() {
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return protocol::EncodeBase64(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

Account Read(const SqlStatement& s) {
    return Account{s.Int(0), s.Text(1), s.Text(2), s.Text(3), "", s.Int(4), s.Int(5), s.Int(6)};
}

}  // namespace

std::optional<Account> AccountStore::CreateGuest(const std::string& deviceId,
                                                 const std::string& name, std::int64_t coins,
                                                 std::int64_t now) {
    std::string token = NewToken();
    std::string digest = storage_.SecretDigest(token);
    if (token.empty() || digest.empty()) return std::nullopt;
    std::optional<std::int64_t> id = storage_.With([&](sqlite3* db) -> std::optional<std::int64_t> {
        SqlStatement s(db,
                       "INSERT INTO accounts (device_id, name, token_digest, coins, created_at, "
                       "last_login_at) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
        s.Bind(1, deviceId).Bind(2, name).Bind(3, digest).Bind(4, coins).Bind(5, now).Bind(6, now);
        if (!s.Run()) {
            engine::log::Error("accounts: cannot create a guest: " + s.error());
            return std::nullopt;
        }
        return sqlite3_last_insert_rowid(db);
    });
    std::optional<Account> account = id ? FindById(*id) : std::nullopt;
    if (account) account->accessToken = token;
    return account;
}

std::optional<std::pair<Account, std::string>> AccountStore::FindWhere(const char* where,
                                                                       const std::string* text,
                                                                       std::int64_t number) {
    return storage_.With([&](sqlite3* db) -> std::optional<std::pair<Account, std::string>> {
        SqlStatement s(db, std::string(kColumns) + where);
        if (text)
            s.Bind(1, *text);
        else
            s.Bind(1, number);
        if (!s.Step()) return std::nullopt;
        return std::pair(Read(s), s.Text(7));
    });
}

std::optional<Account> AccountStore::FindById(std::int64_t id) {
    auto found = FindWhere("id = ?", nullptr, id);
    if (!found) return std::nullopt;
    return found->first;
}

std::optional<Account> AccountStore::FindByToken(const std::string& accessToken) {
    if (accessToken.empty()) return std::nullopt;
    std::string digest = storage_.SecretDigest(accessToken);
    if (digest.empty()) return std::nullopt;
    // The look-up by digest may take time that depends on the stored digests,
    // but those are keyed: a caller cannot steer it towards a token. The stored
    // digest is still compared in constant time before the account is trusted.
    auto found = FindWhere("token_digest = ?", &digest, 0);
    if (!found || !Storage::SameDigest(found->second, digest)) return std::nullopt;
    found->first.accessToken = accessToken;
    return found->first;
}

std::optional<std::string> AccountStore::IssueToken(std::int64_t id) {
    std::string token = NewToken();
    std::string digest = storage_.SecretDigest(token);
    if (token.empty() || digest.empty()) return std::nullopt;
    bool stored = storage_.With([&](sqlite3* db) {
        SqlStatement s(db, "UPDATE accounts SET token_digest = ? WHERE id = ?");
        s.Bind(1, digest).Bind(2, id);
        bool ran = s.Run();
        if (!ran) engine::log::Error("accounts: cannot issue a token: " + s.error());
        return ran && sqlite3_changes(db) == 1;
    });
    if (!stored) return std::nullopt;
    return token;
}

bool AccountStore::AddCoins(std::int64_t id, std::int64_t delta) {
    return storage_.With([&](sqlite3* db) {
        SqlStatement s(db, "UPDATE accounts SET coins = coins + ? WHERE id = ? AND coins + ? >= 0");
        s.Bind(1, delta).Bind(2, id).Bind(3, delta);
        return s.Run() && sqlite3_changes(db) == 1;
    });
}

bool AccountStore::TouchLogin(std::int64_t id, std::int64_t now) {
    return storage_.With([&](sqlite3* db) {
        SqlStatement s(db, "UPDATE accounts SET last_login_at = ? WHERE id = ?");
        s.Bind(1, now).Bind(2, id);
        return s.Run() && sqlite3_changes(db) == 1;
    });
}

}  // namespace server
