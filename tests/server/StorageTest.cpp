#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "engine/Log.h"
#include "server/AccountStore.h"
#include "server/SqlStatement.h"
#include "server/Storage.h"

namespace {

using testing_support::TempDir;

TEST(Storage, OpensInWalModeAtTheLatestSchema) {
    TempDir dir("storage");
    server::Storage storage;
    ASSERT_TRUE(storage.Open(dir / "db/tt.db"));  // the folder is created
    EXPECT_EQ(storage.SchemaVersion(), server::Storage::LatestVersion());
    EXPECT_GE(server::Storage::LatestVersion(), 1);
    EXPECT_EQ(storage.JournalMode(), "wal");
    storage.Close();
    // Reopening migrates nothing and keeps the data.
    ASSERT_TRUE(storage.Open(dir / "db/tt.db"));
    EXPECT_EQ(storage.SchemaVersion(), server::Storage::LatestVersion());
}

TEST(Storage, RefusesADatabaseNewerThanTheCode) {
    TempDir dir("storage");
    {
        server::Storage storage;
        ASSERT_TRUE(storage.Open(dir / "tt.db"));
        ASSERT_TRUE(storage.Exec("PRAGMA user_version=" +
                                 std::to_string(server::Storage::LatestVersion() + 1)));
    }
    engine::log::Capture capture;
    server::Storage storage;
    EXPECT_FALSE(storage.Open(dir / "tt.db"));
    EXPECT_FALSE(storage.IsOpen());
    EXPECT_TRUE(capture.Contains("newer than this server knows"));
}

TEST(Storage, RefusesAFileThatIsNotADatabase) {
    TempDir dir("storage");
    { std::ofstream(dir / "junk.db") << "this is not an SQLite file, not at all, no."; }
    engine::log::Capture capture;
    server::Storage storage;
    EXPECT_FALSE(storage.Open(dir / "junk.db"));
    EXPECT_FALSE(storage.IsOpen());
}

TEST(AccountStore, CreatesFindsAndMovesCoins) {
    server::Storage storage;
    ASSERT_TRUE(storage.Open(":memory:"));
    server::AccountStore accounts(storage);
    auto guest = accounts.CreateGuest("device-1", "Guest 1", 500, 1700000000);
    ASSERT_TRUE(guest);
    EXPECT_GT(guest->id, 0);
    EXPECT_EQ(guest->coins, 500);
    EXPECT_EQ(guest->name, "Guest 1");
    EXPECT_EQ(guest->accessToken.size(), 32u);
    auto other = accounts.CreateGuest("device-2", "Guest 2", 0, 1700000001);
    ASSERT_TRUE(other);
    EXPECT_NE(other->accessToken, guest->accessToken);

    auto byToken = accounts.FindByToken(guest->accessToken);
    ASSERT_TRUE(byToken);
    EXPECT_EQ(byToken->id, guest->id);
    EXPECT_FALSE(accounts.FindByToken(""));
    EXPECT_FALSE(accounts.FindByToken("nobody"));
    EXPECT_FALSE(accounts.FindById(999));

    EXPECT_TRUE(accounts.AddCoins(guest->id, -200));
    EXPECT_EQ(accounts.FindById(guest->id)->coins, 300);
    EXPECT_FALSE(accounts.AddCoins(guest->id, -301));  // never below zero
    EXPECT_EQ(accounts.FindById(guest->id)->coins, 300);
    EXPECT_FALSE(accounts.AddCoins(999, 10));
    EXPECT_TRUE(accounts.TouchLogin(guest->id, 1700000100));
}

TEST(SqlStatement, ReportsErrorsInsteadOfFailingSilently) {
    server::Storage storage;
    ASSERT_TRUE(storage.Open(":memory:"));
    storage.With([](sqlite3* db) {
        server::SqlStatement bad(db, "SELEC nonsense");
        EXPECT_FALSE(bad.ok());
        EXPECT_FALSE(bad.error().empty());
        EXPECT_FALSE(bad.Step());
        server::SqlStatement good(db, "SELECT ?, ?");
        good.Bind(1, std::int64_t{7}).Bind(2, std::string_view("seven"));
        EXPECT_TRUE(good.Step());
        EXPECT_EQ(good.Int(0), 7);
        EXPECT_EQ(good.Text(1), "seven");
    });
}

}  // namespace
