/*
 * Creates accounts, finds them and issues their access tokens on top of the shared storage. A
 * sign-up draws a random token, stores its digest in the account row and hands the plain token
 * back in the returned Account, so later sign-ins are checked by digesting what the client sends
 * and comparing the two. Creating an account and social sign-in run several statements in one
 * transaction; lookups and single updates go through storage_.With. Failures come back as nullopt
 * or false.
 */
#include "server/AccountStore.h"

#include <openssl/rand.h>

#include "engine/Log.h"
#include "protocol/Base64.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

// Find appends its condition to this text. Read and kDigestColumn take columns by position, so a
// column added or moved here must be changed there too. COALESCE turns a missing social id or
// digest into an empty string.
constexpr const char* kColumns =
    "SELECT id, device_id, COALESCE(social_id, ''), name, coins, rackets, created_at, email, "
    "picture, table_index, bat_index, bat_color, push_on, daily_bonus_at, "
    "COALESCE(token_digest, '') FROM accounts WHERE ";
// Counted from zero: id is 0, daily_bonus_at is 13 and the digest comes last.
constexpr int kDigestColumn = 14;

// 24 random bytes become 32 Base64 characters, with no padding because 24 divides by 3. An empty
// string means the random source failed, and callers must check for it before storing anything.
std::string NewToken() {
    unsigned char bytes[24];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return protocol::EncodeBase64(std::string_view(reinterpret_cast<char*>(bytes), sizeof bytes));
}

Account Read(const SqlStatement& s) {
    Account a;
    a.id = s.Int(0);
    a.deviceId = s.Text(1);
    a.socialId = s.Text(2);
    a.name = s.Text(3);
    a.coins = s.Int(4);
    a.rackets = s.Int(5);
    a.createdAt = s.Int(6);
    a.email = s.Text(7);
    a.picture = s.Text(8);
    a.tableIndex = s.Int(9);
    a.batIndex = s.Int(10);
    a.batColor = s.Text(11);
    a.pushOn = s.Int(12) != 0;
    // NULL leaves dailyBonusAt at its default, which keeps "no bonus yet" apart from a stored time
    // of 0.
    if (!s.IsNull(13)) a.dailyBonusAt = s.Int(13);
    return a;
}

// Under the storage lock: the account and its stored token digest.
// `failed` (when given) tells a storage error from an account that is not there.
std::optional<std::pair<Account, std::string>> Find(SqlConnection* db, const std::string& where,
                                                    const std::string* text, std::int64_t number,
                                                    bool* failed = nullptr) {
    // The condition must use $1 and nothing else: it is bound to `text` when that is given,
    // otherwise to `number`, which is ignored beside a text.
    SqlStatement s(db, std::string(kColumns) + where);
    if (text)
        s.Bind(1, *text);
    else
        s.Bind(1, number);
    if (!s.Step()) {
        // No row and no error means the account is simply not there. `failed` is written on this
        // path alone, so a caller has to initialise it.
        if (failed) *failed = !s.ok() || !s.error().empty();
        return std::nullopt;
    }
    return std::pair(Read(s), s.Text(kDigestColumn));
}

// Runs `work(db)` in one transaction, which is rolled back when it gives
// nullopt (and run again when it collided with another instance's).
template <class Work>
auto InTransaction(Storage& storage, Work&& work) -> decltype(work(nullptr)) {
    // Kept outside the lambda so that the result outlives the transaction; a repeated run
    // overwrites what the collided one left.
    decltype(work(nullptr)) result;
    bool committed = storage.Transaction([&](SqlConnection& db) {
        result = work(&db);
        return result.has_value();
    });
    if (!committed) {
        // A result without a commit means the work succeeded and the commit did not. An empty
        // result is the work's own refusal, so no commit error is logged for it.
        if (result) engine::log::Error("accounts: a change could not be committed");
        return std::nullopt;
    }
    return result;
}

// The balance an account starts with is its first ledger row.
bool WriteWelcome(SqlConnection* db, std::int64_t id, std::int64_t coins, std::int64_t now) {
    // Starting with nothing needs no ledger row, and that counts as success.
    if (coins == 0) return true;
    SqlStatement s(db,
                   "INSERT INTO ledger (account_id, coins, rackets, reason, at) "
                   "VALUES ($1, $2, 0, 'welcome', $3)");
    s.Bind(1, id).Bind(2, coins).Bind(3, now);
    if (s.Run()) return true;
    engine::log::Error("accounts: cannot write the welcome coins: " + s.error());
    return false;
}

// Inserts an account; its id, or nullopt with a log line.
std::optional<std::int64_t> Insert(SqlConnection* db, const SocialProfile& profile,
                                   const std::string& digest, std::int64_t coins,
                                   std::int64_t now) {
    SqlStatement s(
        db,
        "INSERT INTO accounts (device_id, social_id, name, email, token_digest, coins, "
        "created_at, last_login_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) RETURNING id");
    s.Bind(1, profile.deviceId);
    // A guest's social id is stored as NULL, which the `social_id = $1` lookup can never match.
    if (profile.socialId.empty())
        s.BindNull(2);
    else
        s.Bind(2, profile.socialId);
    s.Bind(3, profile.name).Bind(4, profile.email).Bind(5, digest).Bind(6, coins);
    s.Bind(7, now).Bind(8, now);
    if (!s.Step()) {
        engine::log::Error("accounts: cannot create an account: " + s.error());
        return std::nullopt;
    }
    std::int64_t id = s.Int(0);
    // Giving nullopt here makes the enclosing transaction roll back the account row as well, so no
    // account is left with coins its ledger does not explain.
    if (!WriteWelcome(db, id, coins, now)) return std::nullopt;
    return id;
}

}  // namespace

std::optional<Account> AccountStore::CreateGuest(const std::string& deviceId,
                                                 const std::string& name, std::int64_t coins,
                                                 std::int64_t now) {
    std::string token = NewToken();
    std::string digest = storage_.SecretDigest(token);
    // Checked after both steps: neither a failed token nor a failed digest may reach the table.
    if (token.empty() || digest.empty()) return std::nullopt;
    std::optional<Account> account =
        InTransaction(storage_, [&](SqlConnection* db) -> std::optional<Account> {
            std::optional<std::int64_t> id =
                Insert(db, {"", name, "", deviceId}, digest, coins, now);
            if (!id) return std::nullopt;
            // The default name contains the id, which exists only after the insert: account 57
            // becomes "Guest57".
            if (name.empty()) {
                SqlStatement s(db, "UPDATE accounts SET name = 'Guest' || id WHERE id = $1");
                s.Bind(1, *id);
                if (!s.Run()) return std::nullopt;
            }
            // Read back inside the transaction, so that the returned account has the generated
            // name and the columns the insert left to the database.
            auto found = Find(db, "id = $1", nullptr, *id);
            if (!found) return std::nullopt;
            return found->first;
        });
    if (account) account->accessToken = token;
    return account;
}

std::optional<Account> AccountStore::SignInSocial(const SocialProfile& profile, std::int64_t coins,
                                                  std::int64_t now, bool* created) {
    if (profile.socialId.empty()) return std::nullopt;
    std::string token = NewToken();
    std::string digest = storage_.SecretDigest(token);
    if (token.empty() || digest.empty()) return std::nullopt;
    bool made = false;
    // Finding and creating in one transaction: two first sign-ins of the same
    // social id at once make one account.
    std::optional<Account> account =
        InTransaction(storage_, [&](SqlConnection* db) -> std::optional<Account> {
            // The transaction may run this more than once, so a value left by an earlier attempt
            // must not survive.
            made = false;
            auto found =
                Find(db, "social_id = $1" + std::string(db->ForUpdate()), &profile.socialId, 0);
            if (found) {
                // The new digest replaces the old one, so a token issued earlier for this account
                // stops matching. The stored name, email and coins are kept; the profile's values
                // and `coins` serve new accounts only.
                SqlStatement s(db,
                               "UPDATE accounts SET token_digest = $1, last_login_at = $2 "
                               "WHERE id = $3");
                s.Bind(1, digest).Bind(2, now).Bind(3, found->first.id);
                if (!s.Run()) {
                    engine::log::Error("accounts: cannot issue a token: " + s.error());
                    return std::nullopt;
                }
                return found->first;
            }
            std::optional<std::int64_t> id = Insert(db, profile, digest, coins, now);
            if (!id) return std::nullopt;
            made = true;
            auto inserted = Find(db, "id = $1", nullptr, *id);
            if (!inserted) return std::nullopt;
            return inserted->first;
        });
    if (!account) return std::nullopt;
    account->accessToken = token;
    // Written on success only; after a nullopt the caller's value is unchanged.
    if (created) *created = made;
    return account;
}

std::optional<std::pair<Account, std::string>> AccountStore::FindWhere(const char* where,
                                                                       const std::string* text,
                                                                       std::int64_t number,
                                                                       bool* failed) {
    // `where` becomes part of the SQL, so callers pass fixed text and hand over values through
    // `text` or `number`.
    return storage_.With([&](SqlConnection* db) { return Find(db, where, text, number, failed); });
}

std::optional<Account> AccountStore::FindById(std::int64_t id) {
    auto found = FindWhere("id = $1", nullptr, id);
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
    auto found = FindWhere("token_digest = $1", &digest, 0);
    if (!found || !Storage::SameDigest(found->second, digest)) return std::nullopt;
    found->first.accessToken = accessToken;
    return found->first;
}

std::optional<Account> AccountStore::FindByCredentials(std::int64_t id,
                                                       const std::string& accessToken,
                                                       bool* storageFailed) {
    // Cleared first, so that an empty token, an unknown id or a wrong token all read as a refusal
    // and not as a storage error.
    if (storageFailed) *storageFailed = false;
    if (accessToken.empty()) return std::nullopt;
    std::string digest = storage_.SecretDigest(accessToken);
    if (digest.empty()) {
        // Without a digest nothing could be compared, so this is the server's failure and not a
        // wrong secret; Relogin then answers "try again" instead of "not signed in".
        if (storageFailed) *storageFailed = true;
        return std::nullopt;
    }
    auto found = FindWhere("id = $1", nullptr, id, storageFailed);
    // SameDigest refuses an empty stored digest: an account without a token
    // cannot be signed in to.
    if (!found || !Storage::SameDigest(found->second, digest)) return std::nullopt;
    found->first.accessToken = accessToken;
    return found->first;
}

std::optional<std::string> AccountStore::IssueToken(std::int64_t id) {
    std::string token = NewToken();
    std::string digest = storage_.SecretDigest(token);
    if (token.empty() || digest.empty()) return std::nullopt;
    bool stored = storage_.With([&](SqlConnection* db) {
        SqlStatement s(db, "UPDATE accounts SET token_digest = $1 WHERE id = $2");
        s.Bind(1, digest).Bind(2, id);
        bool ran = s.Run();
        if (!ran) engine::log::Error("accounts: cannot issue a token: " + s.error());
        // An id that matches no row still runs without error. Requiring one changed row keeps a
        // token that no account holds from being handed out.
        return ran && s.changes() == 1;
    });
    if (!stored) return std::nullopt;
    return token;
}

// False for an unknown id as well as for a failed statement. Relogin ignores the result, so a
// missed timestamp does not stop a sign-in.
bool AccountStore::TouchLogin(std::int64_t id, std::int64_t now) {
    return storage_.With([&](SqlConnection* db) {
        SqlStatement s(db, "UPDATE accounts SET last_login_at = $1 WHERE id = $2");
        s.Bind(1, now).Bind(2, id);
        return s.Run() && s.changes() == 1;
    });
}

}  // namespace server
