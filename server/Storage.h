#pragma once
// The server's database: a SQLite file opened at start in WAL mode (the
// default), or a PostgreSQL that several instances share, when the database
// setting is a "postgresql://" address. Callers see one SqlConnection either way.
// Its schema has a version (SQLite's user_version; on PostgreSQL the table
// schema_version); each migration moves it up by one inside a transaction, so a
// database is always at a version the code knows. A database newer than the
// code is refused rather than misread.
//
// At rest: the database, its -wal and -shm files and its folder are readable by
// the owner only. Access tokens and other session secrets are never stored in
// the clear, only as SecretDigest(): an HMAC-SHA-256 under the server's token
// key, kept beside the database in token.key (32 random bytes, owner only, made
// on first start). Losing that file signs every player out; a damaged one stops
// the open rather than being replaced. On PostgreSQL the key is kept in the
// database (table token_key), so every instance digests alike.
//
// Thread safety: one connection, guarded by a lock; call With() or Transaction().

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "server/SqlConnection.h"

namespace server {

// Creates `folder` and its missing parents readable by the owner only (0700).
// An existing folder that we own and others may enter is tightened to the same,
// with a log line. False, with `error` set, when it cannot be made a folder.
bool EnsureOwnerOnlyFolder(const std::filesystem::path& folder, std::string& error);

class Storage {
  public:
    // The migrations in order: entry i moves the schema from version i to i + 1.
    // The migrations in order, in the engine's own words where the two differ.
    static std::span<const std::string_view> Migrations(SqlEngine engine = SqlEngine::SQLite);
    static int LatestVersion() { return static_cast<int>(Migrations().size()); }

    Storage() = default;
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // True for the addresses that name a PostgreSQL rather than a SQLite file.
    static bool IsPostgresAddress(std::string_view database);

    // Opens (creating) the file, or connects to the PostgreSQL address, and
    // migrates; false with a log line on failure. ":memory:" opens a private
    // in-memory SQLite database (tests) with a key of its own.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    SqlEngine engine() const { return engine_; }

    int SchemaVersion();
    std::string JournalMode();

    // Runs fn with the connection (nullptr when closed) while holding the lock.
    template <class Fn>
    auto With(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return fn(db_.get());
    }

    // Runs body(SqlConnection&) in one transaction under the lock; body returns
    // true to commit, false to roll back. A transaction that met another
    // instance's (PostgreSQL: a deadlock, a unique key taken meanwhile) runs
    // again from the start, a few times, so the body must do all its reading
    // inside and set its results afresh. True when committed.
    template <class Fn>
    bool Transaction(Fn&& body) {
        std::lock_guard lock(mutex_);
        if (!db_) return false;
        for (int attempt = 1; attempt <= kTransactionAttempts; ++attempt) {
            if (attempt > 1) WaitBeforeAttempt(attempt);
            if (!db_->Begin()) return false;
            if (body(*db_) && db_->Commit()) return true;
            db_->Rollback();
            if (!db_->RetryWanted()) return false;
        }
        return false;
    }
    static constexpr int kTransactionAttempts = 8;

    // Executes statements without results; false with a log line on failure.
    bool Exec(std::string_view sql);

    // What is stored in place of a secret: 64 hexadecimal digits. The same
    // function is available to SQL as secret_digest(text). Needs an open storage.
    std::string SecretDigest(std::string_view secret) const;
    // Compares two digests in time that does not depend on where they differ.
    static bool SameDigest(std::string_view a, std::string_view b);

    // The name of the token key beside a database file.
    static constexpr std::string_view kKeyFile = "token.key";

  private:
    bool ExecLocked(std::string_view sql);
    bool OpenSqlite(const std::string& path);
    bool OpenPostgres(const std::string& address);
    bool LoadPostgresKey();
    bool Migrate();
    bool MigratePostgres();
    void Drop();
    static void WaitBeforeAttempt(int attempt);

    std::mutex mutex_;
    std::unique_ptr<SqlConnection> db_;
    SqlEngine engine_ = SqlEngine::SQLite;
    std::string key_;  // set by Open, cleared by Close
};

}  // namespace server
