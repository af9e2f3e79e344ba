#include "server/AccountStore.h"

#include <openssl/rand.h>

#include "engine/Log.h"
#include "protocol/Base64.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

constexpr const char* kColumns =
    "SELECT id, device_id, IFNULL(social_id, ''), name, IFNULL(access_token, ''), coins, rackets, "
    "created_at FROM accounts WHERE ";

std::string NewToken() {
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return protocol::EncodeBase64(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

Account Read(const SqlStatement& s) {
    return Account{s.Int(0),  s.Text(1), s.Text(2), s.Text(3),
                   s.Text(4), s.Int(5),  s.Int(6),  s.Int(7)};
}

}  // namespace

std::optional<Account> AccountStore::CreateGuest(const std::string& deviceId,
                                                 const std::string& name, std::int64_t coins,
                                                 std::int64_t now) {
    std::string token = NewToken();
    if (token.empty()) return std::nullopt;
    std::optional<std::int64_t> id = storage_.With([&](sqlite3* db) -> std::optional<std::int64_t> {
        SqlStatement s(db,
                       "INSERT INTO accounts (device_id, name, access_token, coins, created_at, "
                       "last_login_at) "
                       "VALUES (?, ?, ?, ?, ?, ?)");
        s.Bind(1, deviceId).Bind(2, name).Bind(3, token).Bind(4, coins).Bind(5, now).Bind(6, now);
        if (!s.Run()) {
            engine::log::Error("accounts: cannot create a guest: " + s.error());
            return std::nullopt;
        }
        return sqlite3_last_insert_rowid(db);
    });
    return id ? FindById(*id) : std::nullopt;
}

std::optional<Account> AccountStore::FindWhere(const char* where, const std::string* text,
                                               std::int64_t number) {
    return storage_.With([&](sqlite3* db) -> std::optional<Account> {
        SqlStatement s(db, std::string(kColumns) + where);
        if (text)
            s.Bind(1, *text);
        else
            s.Bind(1, number);
        if (!s.Step()) return std::nullopt;
        return Read(s);
    });
}

std::optional<Account> AccountStore::FindById(std::int64_t id) {
    return FindWhere("id = ?", nullptr, id);
}

std::optional<Account> AccountStore::FindByToken(const std::string& accessToken) {
    if (accessToken.empty()) return std::nullopt;
    return FindWhere("access_token = ?", &accessToken, 0);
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
