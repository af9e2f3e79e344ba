#pragma once
// The server's SQLite database, opened at start in WAL mode. Its schema has a
// version (SQLite's user_version); each migration moves it up by one inside a
// transaction, so a database is always at a version the code knows. A database
// newer than the code is refused rather than misread.
//
// At rest: the database, its -wal and -shm files and its folder are readable by
// the owner only. Access tokens and other session secrets are never stored in
// the clear, only as SecretDigest(): an HMAC-SHA-256 under the server's token
// key, kept beside the database in token.key (32 random bytes, owner only, made
// on first start). Losing that file signs every player out; a damaged one stops
// the open rather than being replaced.
//
// Thread safety: one connection, guarded by a lock; call With() to use it.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace server {

// Creates `folder` and its missing parents readable by the owner only (0700).
// An existing folder that we own and others may enter is tightened to the same,
// with a log line. False, with `error` set, when it cannot be made a folder.
bool EnsureOwnerOnlyFolder(const std::filesystem::path& folder, std::string& error);

class Storage {
  public:
    // The migrations in order: entry i moves the schema from version i to i + 1.
    static std::span<const std::string_view> Migrations();
    static int LatestVersion() { return static_cast<int>(Migrations().size()); }

    Storage() = default;
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    // Opens (creating) the file and migrates it; false with a log line on failure.
    // ":memory:" opens a private in-memory database (tests) with a key of its own.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    int SchemaVersion();
    std::string JournalMode();

    // Runs fn with the connection while holding the lock.
    template <class Fn>
    auto With(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return fn(db_);
    }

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
    bool Migrate();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string key_;  // set by Open, cleared by Close
};

}  // namespace server
