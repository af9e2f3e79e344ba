/*
 * Opens the server's database on SQLite or PostgreSQL, brings its schema up to date and holds the
 * key that secrets are digested with. Open chooses the engine by the address; the key comes from a
 * file beside an SQLite database, from the token_key table on PostgreSQL, or is random and unsaved
 * for an in-memory database. Open, Close and Exec take mutex_, and the private steps they call
 * rely on it being held. The key has to stay the same, because digests made with another one no
 * longer match.
 */
#include "server/Storage.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>

#include "engine/Log.h"
#include "server/Descriptor.h"
#include "server/Migrations.h"
#include "server/PostgresConnection.h"
#include "server/SqlStatement.h"
#include "server/SqliteConnection.h"

namespace server {
namespace {

namespace fs = std::filesystem;

// In bytes, so 64 hex digits in PostgreSQL. Both loaders refuse a stored key of another length, so
// a change here shuts out existing databases.
constexpr size_t kKeySize = 32;

std::string Errno(int error) {
    return std::strerror(error);
}

bool OwnedByUs(const struct stat& info) {
    return info.st_uid == ::geteuid();
}

// Takes group and other access away from a file or folder we own that has it.
void Tighten(int fd, const struct stat& info, const std::string& name) {
    // A mode of 0644 has bits for group and others (044), so it becomes 0600; a folder with 0755
    // becomes 0700. A file of another owner is left as it is, and a failed change is only logged.
    if ((info.st_mode & 077) == 0 || !OwnedByUs(info)) return;
    if (::fchmod(fd, info.st_mode & 07700) == 0)
        engine::log::Info(name + " was open to other users; now readable by its owner only");
    else
        engine::log::Error("cannot make " + name + " owner only: " + Errno(errno));
}

// The database file is made owner only before SQLite first opens it: SQLite
// gives its -wal and -shm files the mode of the database file, so they follow.
// Left-overs of an earlier run with looser modes are tightened.
bool PrepareDatabaseFile(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string name = path + suffix;
        int flags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (*suffix ? 0 : O_CREAT);
        Descriptor fd(::open(name.c_str(), flags, 0600));
        if (fd.get() < 0) {
            if (*suffix && errno == ENOENT) continue;
            engine::log::Error("storage: cannot open " + name + ": " + Errno(errno));
            return false;
        }
        struct stat info {};
        if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            engine::log::Error("storage: " + name + " is not a regular file");
            return false;
        }
        Tighten(fd.get(), info, "storage: " + name);
    }
    return true;
}

// Only kMissing leads to a new key. A file that exists but cannot be used gives kRefused, so a
// damaged key is not silently replaced, which would invalidate the digests made with it.
enum class KeyRead { kRead, kMissing, kRefused };

KeyRead ReadKey(const fs::path& file, std::string& key) {
    // O_NOFOLLOW refuses a symbolic link in place of the key, and O_NONBLOCK keeps a named pipe
    // from blocking the open; the file type check then rules the pipe out.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return KeyRead::kMissing;
        engine::log::Error("storage: cannot read " + file.string() + ": " + Errno(errno));
        return KeyRead::kRefused;
    }
    struct stat info {};
    // One byte more than a key, so that a longer file shows: 33 bytes or more read as 33, which is
    // not 32.
    char bytes[kKeySize + 1];
    ssize_t got = -1;
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode))
        got = ::read(fd.get(), bytes, sizeof bytes);
    if (got != static_cast<ssize_t>(kKeySize)) {
        engine::log::Error("storage: " + file.string() + " is damaged (not a file of " +
                           std::to_string(kKeySize) +
                           " bytes); move it away to make a new key, which signs every player out");
        return KeyRead::kRefused;
    }
    Tighten(fd.get(), info, "storage: " + file.string());
    key.assign(bytes, kKeySize);
    OPENSSL_cleanse(bytes, sizeof bytes);
    return KeyRead::kRead;
}

// Makes the key whole in a temporary file and links it into place, so that no
// one ever reads half a key and two servers starting together agree on one.
bool MakeKey(const fs::path& file) {
    unsigned char bytes[kKeySize];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        engine::log::Error("storage: no random bytes for the token key");
        return false;
    }
    // The temporary file must be in the key's own folder, since a hard link cannot cross file
    // systems, and mkstemp needs the six X at the end of the name.
    fs::path name = file.filename();
    name += "-XXXXXX";
    // A hidden name beside the key: ".token.key-XXXXXX".
    std::string temporary = (file.parent_path() / ".").string() + name.string();
    Descriptor fd(::mkstemp(temporary.data()));  // 0600
    if (fd.get() < 0) {
        engine::log::Error("storage: cannot make " + file.string() + ": " + Errno(errno));
        return false;
    }
    // The bytes are flushed to disk before the key's name exists, so that a crash does not leave
    // the name pointing at missing content. A short write counts as a failure.
    bool written = ::write(fd.get(), bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes) &&
                   ::fsync(fd.get()) == 0;
    OPENSSL_cleanse(bytes, sizeof bytes);
    // Unlike rename, link does not replace an existing file. EEXIST means another server was
    // first, which counts as success because its key is the one to use.
    bool linked = written && (::link(temporary.c_str(), file.c_str()) == 0 || errno == EEXIST);
    // Kept now, as unlink may overwrite errno.
    int error = errno;
    ::unlink(temporary.c_str());
    if (!linked) {
        engine::log::Error("storage: cannot make " + file.string() + ": " + Errno(error));
        return false;
    }
    engine::log::Info("storage: made a new token key " + file.string());
    return true;
}

bool LoadOrMakeKey(const fs::path& file, std::string& key) {
    switch (ReadKey(file, key)) {
        case KeyRead::kRead:
            return true;
        case KeyRead::kRefused:
            return false;
        case KeyRead::kMissing:
            break;
    }
    // The file is read back even after making it, because the key in place may be another
    // server's.
    return MakeKey(file) && ReadKey(file, key) == KeyRead::kRead;
}

// The SQL function secret_digest, which OpenSqlite registers with the Storage object as its user
// data. NULL stays NULL.
void SecretDigestFunction(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    auto* storage = static_cast<const Storage*>(sqlite3_user_data(context));
    const unsigned char* text = sqlite3_value_text(values[0]);
    int size = sqlite3_value_bytes(values[0]);
    std::string digest = storage->SecretDigest(
        std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(size)));
    // A missing digest makes the whole statement fail, so an empty string is not stored in place
    // of a secret.
    if (digest.empty()) {
        sqlite3_result_error(context, "no token key", -1);
        return;
    }
    sqlite3_result_text(context, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
}

}  // namespace

bool EnsureOwnerOnlyFolder(const fs::path& folder, std::string& error) {
    fs::path built;
    // For /srv/data the loop visits /, /srv and /srv/data. Folders that exist are passed over;
    // missing ones are made with 0700.
    for (const fs::path& part : folder) {
        built /= part;
        struct stat info {};
        if (::stat(built.c_str(), &info) == 0) continue;
        if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
            error = "cannot create " + built.string() + ": " + Errno(errno);
            return false;
        }
    }
    // The loop also passes over a plain file of that name, so the full path is checked here for
    // being a folder. Only this last folder is tightened, not its parents.
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = folder.string() + " is not a folder";
        return false;
    }
    Tighten(fd.get(), info, folder.string());
    return true;
}

std::span<const std::string_view> Storage::Migrations(SqlEngine engine) {
    return SchemaMigrations(engine);
}

bool Storage::IsPostgresAddress(std::string_view database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

void Storage::WaitBeforeAttempt(int attempt) {
    // Longer each time and a little random, so that two instances that
    // collided do not collide again in step.
    thread_local std::minstd_rand random{std::random_device{}()};
    // Both ends of the range count: attempt 1 waits 2 to 7 ms and attempt 3 waits 6 to 11 ms.
    std::uniform_int_distribution<int> jitter(0, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * attempt + jitter(random)));
}

Storage::~Storage() {
    Close();
}

bool Storage::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    // An open storage ignores the new path and reports success; Close must come first to change
    // databases.
    if (db_) return true;
    if (IsPostgresAddress(path)) return OpenPostgres(path);
    return OpenSqlite(path);
}

// Call with mutex_ held. The connection goes first, as its SQL function reads key_ through this
// object. The key is overwritten before clear, which need not erase the bytes.
void Storage::Drop() {
    db_.reset();
    OPENSSL_cleanse(key_.data(), key_.size());
    key_.clear();
}

bool Storage::OpenSqlite(const std::string& path) {
    engine_ = SqlEngine::SQLite;
    const bool inMemory = path.empty() || path == ":memory:";
    if (inMemory) {
        key_.assign(kKeySize, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(key_.data()), kKeySize) != 1) {
            engine::log::Error("storage: no random bytes for the token key");
            key_.clear();
            return false;
        }
    } else {
        // For a bare file name the folder is empty: nothing is made or tightened, and the key goes
        // in the working folder.
        fs::path folder = fs::path(path).parent_path();
        std::string error;
        if (!folder.empty() && !EnsureOwnerOnlyFolder(folder, error)) {
            engine::log::Error("storage: " + error);
            return false;
        }
        if (!PrepareDatabaseFile(path) || !LoadOrMakeKey(folder / kKeyFile, key_)) return false;
    }
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        engine::log::Error("storage: cannot open " + path + ": " +
                           (raw ? sqlite3_errmsg(raw) : "no memory"));
        // SQLite may return a handle even when opening fails, and it must still be closed; closing
        // null does nothing.
        sqlite3_close(raw);
        Drop();
        return false;
    }
    db_ = std::make_unique<SqliteConnection>(raw);
    // Waits up to 5000 ms for a lock held by another connection before giving up; BEGIN IMMEDIATE
    // relies on this too.
    sqlite3_busy_timeout(raw, 5000);
    // Registered before the migrations run so that they can call it. SQLITE_DETERMINISTIC holds
    // because the key does not change while the database is open; SQLITE_DIRECTONLY keeps the
    // function out of triggers and views.
    sqlite3_create_function(raw, "secret_digest", 1,
                            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, this,
                            SecretDigestFunction, nullptr, nullptr);
    // secure_delete: what a statement replaces is overwritten, not left in free
    // space, so a secret replaced by its digest is gone from the file.
    if (!ExecLocked("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
                    "PRAGMA secure_delete=ON;") ||
        !Migrate()) {
        Drop();
        return false;
    }
    return true;
}

bool Storage::OpenPostgres(const std::string& address) {
    engine_ = SqlEngine::PostgreSQL;
    auto connection = std::make_unique<PostgresConnection>();
    std::string error;
    if (!connection->Open(address, error)) {
        engine::log::Error("storage: " + error);
        return false;
    }
    engine::log::Info("storage: PostgreSQL " + connection->address());
    db_ = std::move(connection);
    // The schema comes first, since LoadPostgresKey needs the token_key table.
    if (!MigratePostgres() || !LoadPostgresKey()) {
        Drop();
        return false;
    }
    return true;
}

// The first instance makes the key; the others read the one it stored.
bool Storage::LoadPostgresKey() {
    // A new key is made at each open, but ON CONFLICT DO NOTHING drops it when row 1 exists.
    // Reading the row back gives the instances the same key, whoever was first.
    unsigned char bytes[kKeySize];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        engine::log::Error("storage: no random bytes for the token key");
        return false;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += kDigits[b >> 4];
        hex += kDigits[b & 15];
    }
    OPENSSL_cleanse(bytes, sizeof bytes);
    SqlRows made =
        db_->Run("INSERT INTO token_key (id, hex) VALUES (1, $1) ON CONFLICT DO NOTHING", {hex});
    OPENSSL_cleanse(hex.data(), hex.size());
    if (made.changes == 1) engine::log::Info("storage: made a new token key");
    SqlRows read = db_->Run("SELECT hex FROM token_key WHERE id = 1", {});
    if (!made.error.empty() || !read.error.empty() || read.rows.size() != 1 || !read.rows[0][0] ||
        read.rows[0][0]->size() != 2 * kKeySize) {
        engine::log::Error("storage: the token key cannot be read or is damaged: " + made.error +
                           read.error);
        return false;
    }
    const std::string& stored = *read.rows[0][0];
    key_.assign(kKeySize, '\0');
    for (size_t i = 0; i < kKeySize; ++i) {
        // Only lower-case digits are accepted, as the encoding above writes them; a7 gives 10 * 16
        // + 7 = 167.
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            return -1;
        };
        int high = digit(stored[2 * i]), low = digit(stored[2 * i + 1]);
        if (high < 0 || low < 0) {
            engine::log::Error("storage: the stored token key is damaged");
            return false;
        }
        key_[i] = static_cast<char>(high * 16 + low);
    }
    return true;
}

void Storage::Close() {
    std::lock_guard lock(mutex_);
    Drop();
}

// HMAC-SHA256 under key_, as 64 hex digits; empty without a key or on failure. Takes no lock,
// because SecretDigestFunction calls it in the middle of a statement, when mutex_ may already be
// held.
std::string Storage::SecretDigest(std::string_view secret) const {
    if (key_.empty()) return "";
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
              reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), mac, &size))
        return "";
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        hex += kDigits[mac[i] >> 4];
        hex += kDigits[mac[i] & 15];
    }
    return hex;
}

bool Storage::SameDigest(std::string_view a, std::string_view b) {
    // Empty digests do not match, so two failed SecretDigest calls cannot pass for equal ones.
    // CRYPTO_memcmp takes the same time wherever the first difference lies, which == need not.
    return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool Storage::ExecLocked(std::string_view sql) {
    if (!db_) return false;
    std::string error;
    if (!db_->Script(sql, error)) {
        engine::log::Error("storage: " + error);
        return false;
    }
    return true;
}

bool Storage::Exec(std::string_view sql) {
    std::lock_guard lock(mutex_);
    return ExecLocked(sql);
}

bool Storage::Migrate() {
    int version = -1;
    {
        SqlStatement read(db_.get(), "PRAGMA user_version");
        if (read.Step()) version = static_cast<int>(read.Int(0));
    }
    if (version < 0) {
        engine::log::Error("storage: cannot read the schema version");
        return false;
    }
    if (version > LatestVersion()) {
        engine::log::Error("storage: database schema " + std::to_string(version) +
                           " is newer than this server knows (" + std::to_string(LatestVersion()) +
                           ")");
        return false;
    }
    // A database at version v has had the first v steps, so step v leads to v + 1: from 2 with a
    // latest of 4, steps 2 and 3 run and leave 3, then 4.
    for (int v = version; v < LatestVersion(); ++v) {
        // The new number is set in the same transaction as the step, so after a failure the two
        // still agree. The texts are joined without a separator, so a migration must end its last
        // statement with a semicolon.
        std::string step = "BEGIN IMMEDIATE;" +
                           std::string(SchemaMigrations(SqlEngine::SQLite)[v]) +
                           "PRAGMA user_version=" + std::to_string(v + 1) + ";COMMIT;";
        if (!ExecLocked(step)) {
            // The failed script may have left its transaction open. Steps committed earlier stay,
            // and the next start goes on from there.
            ExecLocked("ROLLBACK;");
            engine::log::Error("storage: migration to schema " + std::to_string(v + 1) + " failed");
            return false;
        }
        engine::log::Info("storage: schema now at version " + std::to_string(v + 1));
    }
    // What a migration replaced may still sit in the write-ahead log, or in
    // the main file until the log is copied back: copy it now and empty the log.
    if (version < LatestVersion()) ExecLocked("PRAGMA wal_checkpoint(TRUNCATE);");
    return true;
}

// Each step is one transaction that first takes the schema lock and reads the
// version again, so of two instances starting together one migrates and the
// other finds the work done.
bool Storage::MigratePostgres() {
    for (;;) {
        std::string error;
        if (!db_->Script(std::string("BEGIN;") + std::string(kPostgresSchemaLock) + ";" +
                             std::string(kPostgresBookkeeping),
                         error)) {
            engine::log::Error("storage: cannot prepare the schema: " + error);
            db_->Rollback();
            return false;
        }
        SqlRows read = db_->Run("SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
        // An empty table gives 0, a new database; a failed read gives -1.
        int version = read.error.empty() && read.rows.size() == 1 && read.rows[0][0]
                          ? std::stoi(*read.rows[0][0])
                          : -1;
        if (version < 0 || version > LatestVersion()) {
            engine::log::Error(version < 0
                                   ? "storage: cannot read the schema version: " + read.error
                                   : "storage: database schema " + std::to_string(version) +
                                         " is newer than this server knows (" +
                                         std::to_string(LatestVersion()) + ")");
            db_->Rollback();
            return false;
        }
        if (version == LatestVersion()) {
            db_->Script("COMMIT", error);
            return true;
        }
        // Deleting first keeps a single row in schema_version, and the closing COMMIT saves step
        // and number together. The next pass starts a new transaction and reads the version again.
        const std::string step = std::string(SchemaMigrations(SqlEngine::PostgreSQL)[version]) +
                                 "DELETE FROM schema_version;" +
                                 "INSERT INTO schema_version (version) VALUES (" +
                                 std::to_string(version + 1) + ");COMMIT;";
        if (!db_->Script(step, error)) {
            db_->Rollback();
            engine::log::Error("storage: migration to schema " + std::to_string(version + 1) +
                               " failed: " + error);
            return false;
        }
        engine::log::Info("storage: schema now at version " + std::to_string(version + 1));
    }
}

// Gives -1 when there is no connection or the version cannot be read.
int Storage::SchemaVersion() {
    return With([this](SqlConnection* db) {
        if (!db) return -1;
        SqlStatement s(db, engine_ == SqlEngine::PostgreSQL
                               ? "SELECT COALESCE(MAX(version), 0) FROM schema_version"
                               : "PRAGMA user_version");
        return s.Step() ? static_cast<int>(s.Int(0)) : -1;
    });
}

std::string Storage::JournalMode() {
    return With([this](SqlConnection* db) -> std::string {
        // The journal mode is an SQLite setting, so PostgreSQL gives an empty text. An in-memory
        // database answers "memory", since write-ahead logging needs a file.
        if (!db || engine_ != SqlEngine::SQLite) return "";
        SqlStatement s(db, "PRAGMA journal_mode");
        return s.Step() ? s.Text(0) : "";
    });
}

}  // namespace server
