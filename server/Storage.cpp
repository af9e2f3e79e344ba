#include "server/Storage.h"

#include <filesystem>

#include "engine/Log.h"
#include "server/SqlStatement.h"

namespace server {
namespace {

// Version 1: the accounts of the players. A guest is known by its device id, a
// social login by its social id; the access token names a signed-in session.
constexpr std::string_view kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    device_id     TEXT NOT NULL DEFAULT '',
    social_id     TEXT UNIQUE,
    name          TEXT NOT NULL DEFAULT '',
    access_token  TEXT UNIQUE,
    coins         INTEGER NOT NULL DEFAULT 0 CHECK (coins >= 0),
    rackets       INTEGER NOT NULL DEFAULT 0 CHECK (rackets >= 0),
    created_at    INTEGER NOT NULL,
    last_login_at INTEGER
);
CREATE INDEX accounts_by_device ON accounts(device_id);
)sql",
};

}  // namespace

std::span<const std::string_view> Storage::Migrations() {
    return kMigrations;
}

Storage::~Storage() {
    Close();
}

bool Storage::Open(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (db_) return true;
    if (path != ":memory:") {
        std::error_code ec;
        auto folder = std::filesystem::path(path).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    }
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        engine::log::Error("storage: cannot open " + path + ": " +
                           (db_ ? sqlite3_errmsg(db_) : "no memory"));
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 5000);
    if (!ExecLocked(
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;") ||
        !Migrate()) {
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    return true;
}

void Storage::Close() {
    std::lock_guard lock(mutex_);
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

bool Storage::ExecLocked(std::string_view sql) {
    if (!db_) return false;
    char* message = nullptr;
    std::string text(sql);
    if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        engine::log::Error(std::string("storage: ") + (message ? message : "error"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

bool Storage::Exec(std::string_view sql) {
    std::lock_guard lock(mutex_);
    return ExecLocked(sql);
}

bool Storage::Migrate() {
    SqlStatement read(db_, "PRAGMA user_version");
    int version = read.Step() ? static_cast<int>(read.Int(0)) : -1;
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
    for (int v = version; v < LatestVersion(); ++v) {
        std::string step = "BEGIN IMMEDIATE;" + std::string(kMigrations[v]) +
                           "PRAGMA user_version=" + std::to_string(v + 1) + ";COMMIT;";
        if (!ExecLocked(step)) {
            ExecLocked("ROLLBACK;");
            engine::log::Error("storage: migration to schema " + std::to_string(v + 1) + " failed");
            return false;
        }
        engine::log::Info("storage: schema now at version " + std::to_string(v + 1));
    }
    return true;
}

int Storage::SchemaVersion() {
    return With([](sqlite3* db) {
        if (!db) return -1;
        SqlStatement s(db, "PRAGMA user_version");
        return s.Step() ? static_cast<int>(s.Int(0)) : -1;
    });
}

std::string Storage::JournalMode() {
    return With([](sqlite3* db) -> std::string {
        if (!db) return "";
        SqlStatement s(db, "PRAGMA journal_mode");
        return s.Step() ? s.Text(0) : "";
    });
}

}  // namespace server
