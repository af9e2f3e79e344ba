#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "FileModes.h"
#include "TempDir.h"
#include "TestDatabase.h"
#include "cluster/ThrowAwayPostgres.h"
#include "engine/Log.h"
#include "server/AccountStore.h"
#include "server/Bank.h"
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

using testing_support::Mode;
using testing_support::Umask;

TEST(Storage, EverythingItCreatesIsOwnerOnlyWhateverTheUmask) {
    TempDir dir("storage");
    Umask open(0);  // the most permissive: nothing may rely on the umask
    engine::log::Capture capture;
    const std::string database = dir / "data/db/tt.db";
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database));
    server::AccountStore accounts(storage);
    ASSERT_TRUE(accounts.CreateGuest("device-1", "Guest 1", 0, 1700000000));  // writes the log
    struct Case {
        std::string path;
        unsigned mode;
    };
    const Case cases[] = {
        {dir / "data", 0700},
        {dir / "data/db", 0700},
        {database, 0600},
        {database + "-wal", 0600},
        {database + "-shm", 0600},
        {dir / ("data/db/" + std::string(server::Storage::kKeyFile)), 0600},
    };
    for (const Case& c : cases) EXPECT_EQ(Mode(c.path), c.mode) << c.path;
}

TEST(Storage, TightensWhatAnEarlierRunLeftOpenToOthers) {
    TempDir dir("storage");
    const std::string folder = dir / "data";
    const std::string database = folder + "/tt.db";
    engine::log::Capture capture;
    {
        server::Storage storage;
        ASSERT_TRUE(storage.Open(database));
        ASSERT_TRUE(storage.Exec("CREATE TABLE t (x); INSERT INTO t VALUES (1);"));
        std::filesystem::copy_file(database + "-wal", dir / "kept-wal");
    }
    std::filesystem::copy_file(dir / "kept-wal", database + "-wal");  // as a crash leaves it
    for (const std::string& path : {database, database + "-wal"}) ::chmod(path.c_str(), 0644);
    ::chmod(folder.c_str(), 0755);

    engine::log::Capture reopened;
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database));
    EXPECT_EQ(Mode(folder), 0700u);
    EXPECT_EQ(Mode(database), 0600u);
    EXPECT_EQ(Mode(database + "-wal"), 0600u);
    EXPECT_TRUE(reopened.Contains(folder + " was open to other users"));
    EXPECT_TRUE(reopened.Contains(database + " was open to other users"));
}

TEST(Storage, RefusesAFolderThatIsAFile) {
    TempDir dir("storage");
    { std::ofstream(dir / "file") << "x"; }
    engine::log::Capture capture;
    server::Storage storage;
    EXPECT_FALSE(storage.Open(dir / "file/tt.db"));
    EXPECT_TRUE(capture.Contains("storage:"));
}

class AccountStoreOnEachEngine : public servertest::OnEachEngine {};

TEST_P(AccountStoreOnEachEngine, CreatesFindsAndMovesCoins) {
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database()));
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

    EXPECT_TRUE(accounts.TouchLogin(guest->id, 1700000100));
}

// Instances of the server at once (on SQLite, connections to one file): the
// first sign-ins of one social id make one account, and every one gets it.
TEST_P(AccountStoreOnEachEngine, FirstSignInsOfOneSocialIdAtOnceMakeOneAccount) {
    TempDir dir("storage");
    const std::string database = postgres() ? this->database() : dir / "tt.db";
    constexpr int kInstances = 6;
    std::vector<std::unique_ptr<server::Storage>> instances;
    for (int i = 0; i < kInstances; ++i) {
        instances.push_back(std::make_unique<server::Storage>());
        ASSERT_TRUE(instances.back()->Open(database));
    }
    std::vector<std::int64_t> ids(kInstances, -1);
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kInstances; ++i) {
        threads.emplace_back([&, i] {
            bool created = false;
            auto account = server::AccountStore(*instances[i])
                               .SignInSocial({"social-1", "Ann", "ann@example.com", "device"}, 100,
                                             1700000000, &created);
            if (account) ids[i] = account->id;
            made += created;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(made, 1);
    for (std::int64_t id : ids) EXPECT_EQ(id, ids[0]);
    EXPECT_GT(ids[0], 0);
}

class SqlStatementOnEachEngine : public servertest::OnEachEngine {};

TEST_P(SqlStatementOnEachEngine, ReportsErrorsInsteadOfFailingSilently) {
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database()));
    storage.With([](server::SqlConnection* db) {
        server::SqlStatement bad(db, "SELEC nonsense");
        EXPECT_FALSE(bad.Step());
        EXPECT_FALSE(bad.ok());
        EXPECT_FALSE(bad.error().empty());
        server::SqlStatement good(db, "SELECT $1, $2");
        good.Bind(1, std::int64_t{7}).Bind(2, std::string_view("seven"));
        EXPECT_TRUE(good.Step());
        EXPECT_EQ(good.Int(0), 7);
        EXPECT_EQ(good.Text(1), "seven");
    });
}

TT_ON_EACH_ENGINE(AccountStoreOnEachEngine);
TT_ON_EACH_ENGINE(SqlStatementOnEachEngine);

// Instances of the server sharing one PostgreSQL: the first migrates and makes
// the token key, the next finds both, so a token one issued signs in on another.
TEST(PostgresStorage, InstancesShareTheSchemaAndTheTokenKey) {
    std::string skip, error;
    const std::string database =
        servertest::FreshDatabase(server::SqlEngine::PostgreSQL, skip, error);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(error.empty()) << error;
    server::Storage first, second;
    {
        engine::log::Capture capture;
        ASSERT_TRUE(first.Open(database));
        EXPECT_TRUE(capture.Contains("storage: made a new token key"));
    }
    EXPECT_EQ(first.engine(), server::SqlEngine::PostgreSQL);
    EXPECT_EQ(first.SchemaVersion(), server::Storage::LatestVersion());
    {
        engine::log::Capture capture;
        ASSERT_TRUE(second.Open(database));
        EXPECT_FALSE(capture.Contains("schema now at version"));
        EXPECT_FALSE(capture.Contains("made a new token key"));
    }
    EXPECT_EQ(second.SchemaVersion(), server::Storage::LatestVersion());
    EXPECT_EQ(first.SecretDigest("token"), second.SecretDigest("token"));

    auto guest = server::AccountStore(first).CreateGuest("device-1", "", 50, 1700000000);
    ASSERT_TRUE(guest);
    auto found = server::AccountStore(second).FindByToken(guest->accessToken);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, guest->id);
    EXPECT_EQ(found->name, "Guest" + std::to_string(guest->id));
}

// A PostgreSQL that restarts (a fail-over, an upgrade) costs the requests made
// while it is away, not the server: the next one connects again.
TEST(PostgresStorage, ConnectsAgainAfterThePostgresRestarted) {
    std::string skip, error;
    const std::string database =
        servertest::FreshDatabase(server::SqlEngine::PostgreSQL, skip, error);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(error.empty()) << error;
    clustertest::ThrowAwayPostgres* postgres = servertest::SharedPostgres(skip, error);
    ASSERT_TRUE(postgres);
    engine::log::Capture capture;
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database));
    server::Bank bank(storage, [] { return std::int64_t{0}; });
    auto guest = server::AccountStore(storage).CreateGuest("device-1", "", 40, 1700000000);
    ASSERT_TRUE(guest);

    postgres->Stop();
    EXPECT_EQ(bank.Apply({guest->id, 5, 0, server::LedgerReason::Win, "win:1"}).kind,
              server::BankOutcome::Kind::Failed);
    EXPECT_FALSE(bank.Read(guest->id));
    ASSERT_TRUE(postgres->Start(error)) << error;

    EXPECT_EQ(bank.Apply({guest->id, 5, 0, server::LedgerReason::Win, "win:1"}).kind,
              server::BankOutcome::Kind::Applied);
    EXPECT_EQ(bank.Read(guest->id), (server::Balances{45, 0}));
    EXPECT_TRUE(bank.Audit().empty());
}

TEST(PostgresStorage, RefusesASchemaNewerThanTheCodeAndAnUnreachableServer) {
    std::string skip, error;
    const std::string database =
        servertest::FreshDatabase(server::SqlEngine::PostgreSQL, skip, error);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(error.empty()) << error;
    engine::log::Capture capture;
    {
        server::Storage storage;
        ASSERT_TRUE(storage.Open(database));
        ASSERT_TRUE(storage.Exec("UPDATE schema_version SET version = " +
                                 std::to_string(server::Storage::LatestVersion() + 1)));
    }
    server::Storage storage;
    EXPECT_FALSE(storage.Open(database));
    EXPECT_FALSE(storage.IsOpen());
    EXPECT_TRUE(capture.Contains("is newer than this server knows"));
    // Port 1 on the loopback: nobody listens there.
    EXPECT_FALSE(storage.Open("postgresql://tt:secret@127.0.0.1:1/tt"));
    EXPECT_FALSE(storage.IsOpen());
    EXPECT_FALSE(capture.Contains("secret"));
}

}  // namespace
