#pragma once
// The server's SQLite database, opened at start in WAL mode. Its schema has a
// version (SQLite's user_version); each migration moves it up by one inside a
// transaction, so a database is always at a version the code knows. A database
// newer than the code is refused rather than misread.
//
// Thread safety: one connection, guarded by a lock; call With() to use it.

#include <sqlite3.h>

#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

namespace server {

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
    // ":memory:" opens a private in-memory database (tests).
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

  private:
    bool ExecLocked(std::string_view sql);
    bool Migrate();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace server
