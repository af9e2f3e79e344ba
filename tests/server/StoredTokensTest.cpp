// Access tokens at rest: only keyed digests reach the database file, tokens
// stored in the clear by an older schema are replaced in place and still sign
// in, and the token key is kept, refused when damaged, never silently replaced.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "TestDatabase.h"
#include "engine/Log.h"
#include "server/AccountStore.h"
#include "server/SqlStatement.h"
#include "server/Storage.h"

namespace {

using testing_support::TempDir;
namespace fs = std::filesystem;

// Read in binary so that the bytes compare exactly as they lie on disk. A file that cannot be
// opened gives an empty string, so an absent log simply counts as holding nothing.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Whether `text` is anywhere in the database or its write-ahead log.
bool OnDisk(const std::string& database, const std::string& text) {
    // The empty suffix stands for the database file itself, the other for the log SQLite keeps
    // beside it: for tt.db the files read are tt.db and tt.db-wal. Both count, since a committed
    // row may so far be only in the log.
    for (const char* suffix : {"", "-wal"})
        if (Bytes(database + suffix).find(text) != std::string::npos) return true;
    return false;
}

// Reads the column with plain SQL instead of through AccountStore, so a test sees what was really
// stored. A NULL becomes "" and still takes its place in the list, and the order by id lets a test
// match entries to the accounts in the order it inserted them.
std::vector<std::string> StoredDigests(server::Storage& storage) {
    return storage.With([](server::SqlConnection* db) {
        std::vector<std::string> digests;
        server::SqlStatement s(db, "SELECT COALESCE(token_digest, '') FROM accounts ORDER BY id");
        while (s.Step()) digests.push_back(s.Text(0));
        return digests;
    });
}

TEST(StoredTokens, OnlyTheDigestIsStoredAndTheTokenStillSignsIn) {
    TempDir dir("tokens");
    const std::string database = dir / "tt.db";
    engine::log::Capture capture;
    // Kept outside the block below, because the token must outlive the first Storage to be tried
    // against the second.
    std::string token;
    {
        server::Storage storage;
        ASSERT_TRUE(storage.Open(database));
        server::AccountStore accounts(storage);
        auto guest = accounts.CreateGuest("device-1", "Guest 1", 100, 1700000000);
        ASSERT_TRUE(guest);
        token = guest->accessToken;
        // The lengths differ on purpose of the check: a token has 32 characters and its digest 64,
        // so one cannot pass for the other in the comparisons that follow.
        ASSERT_EQ(token.size(), 32u);
        EXPECT_EQ(StoredDigests(storage), std::vector{storage.SecretDigest(token)});
        EXPECT_EQ(storage.SecretDigest(token).size(), 64u);
        EXPECT_FALSE(OnDisk(database, token));
        // Found by its token, the account carries it; found otherwise, it does not.
        EXPECT_EQ(accounts.FindByToken(token)->accessToken, token);
        EXPECT_EQ(accounts.FindById(guest->id)->accessToken, "");
        // The digest itself is not a token.
        EXPECT_FALSE(accounts.FindByToken(storage.SecretDigest(token)));
    }
    // Looked for a second time now that the first Storage is gone, since closing a database can
    // move rows from the log into the main file.
    EXPECT_FALSE(OnDisk(database, token));
    // The key is kept: after a restart the same token signs in.
    server::Storage storage;
    // No key is handed to either Open, so this one has to find the first one's key by itself. With
    // another key the digest of the token would differ from the stored one and the sign-in below
    // would fail.
    ASSERT_TRUE(storage.Open(database));
    server::AccountStore accounts(storage);
    ASSERT_TRUE(accounts.FindByToken(token));
    EXPECT_EQ(accounts.FindByToken(token)->name, "Guest 1");
}

class StoredTokensOnEachEngine : public servertest::OnEachEngine {};

TEST_P(StoredTokensOnEachEngine, ANewTokenReplacesTheOldOne) {
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database()));
    server::AccountStore accounts(storage);
    auto guest = accounts.CreateGuest("device-1", "Guest 1", 0, 1700000000);
    ASSERT_TRUE(guest);
    auto fresh = accounts.IssueToken(guest->id);
    ASSERT_TRUE(fresh);
    EXPECT_NE(*fresh, guest->accessToken);
    EXPECT_FALSE(accounts.FindByToken(guest->accessToken));
    ASSERT_TRUE(accounts.FindByToken(*fresh));
    EXPECT_EQ(accounts.FindByToken(*fresh)->id, guest->id);
    // The database is fresh and holds a single account, so an id 100 higher belongs to nobody and
    // must yield no token.
    EXPECT_FALSE(accounts.IssueToken(guest->id + 100));
}

// Each Storage opened on its own in-memory database has a key of its own, so the same text gives
// different digests in the two, while one Storage repeats its digest for the same text.
TEST(StoredTokens, DigestsDependOnTheKeyAndCompareOnlyWhenEqual) {
    server::Storage one, two;
    ASSERT_TRUE(one.Open(":memory:"));
    ASSERT_TRUE(two.Open(":memory:"));
    EXPECT_EQ(one.SecretDigest("token"), one.SecretDigest("token"));
    EXPECT_NE(one.SecretDigest("token"), two.SecretDigest("token"));
    EXPECT_NE(one.SecretDigest("token"), one.SecretDigest("tokeN"));
    std::string digest = one.SecretDigest("token");
    struct Case {
        std::string other;
        bool same;
    };
    // A digest has 64 characters. The cut to 63 and the extension to 65 agree with it in all the
    // characters they share, so they show that a difference in length alone is enough for a
    // mismatch.
    const Case cases[] = {
        {digest, true},
        {one.SecretDigest("other"), false},
        {digest.substr(0, 63), false},
        {digest + "0", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server::Storage::SameDigest(digest, c.other), c.same) << c.other;
    // As plain text the two would be equal. The rule matters because "" is also what SecretDigest
    // gives on a Storage that was never opened, as the last lines of this test show.
    EXPECT_FALSE(server::Storage::SameDigest("", ""));  // no digest matches nothing
    server::Storage closed;
    EXPECT_EQ(closed.SecretDigest("token"), "");
}

// A database as schema 1 left it, with tokens in the clear, some of them only in
// its write-ahead log, as after a crash.
class ClearTokenDatabase : public testing::Test {
  protected:
    void SetUp() override {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir_ / "old.db").c_str(), &db), SQLITE_OK);
        std::string schema(server::Storage::Migrations()[0]);
        // Switching off the automatic checkpoint keeps the rows inserted below in the log instead
        // of letting SQLite move them into the main file. The user_version of 1 records that only
        // the first migration has been applied, which leaves the later ones to Storage::Open.
        ASSERT_EQ(sqlite3_exec(db,
                               ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" + schema +
                                "PRAGMA user_version=1;")
                                   .c_str(),
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Counting from 1000 to 1039 keeps the number at four digits, so the tokens have equal
        // length and none is a part of another. A search for one on disk therefore cannot hit its
        // neighbour.
        for (int i = 0; i < 40; ++i) {
            tokens_.push_back("ClearToken" + std::to_string(1000 + i) + "xxxxxxxxxxxxxxxxxx");
            std::string insert =
                "INSERT INTO accounts (device_id, name, access_token, created_at) "
                "VALUES ('device-" +
                std::to_string(i) + "', 'Player', '" + tokens_.back() + "', 1700000000)";
            ASSERT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        // Two accounts that have nothing to hash, one with a NULL token and one with an empty one.
        // They come after the forty others, so StoredDigests lists them at 40 and 41.
        ASSERT_EQ(sqlite3_exec(db,
                               "INSERT INTO accounts (device_id, created_at) VALUES ('none', 1);"
                               "INSERT INTO accounts (device_id, access_token, created_at) "
                               "VALUES ('empty', '', 1);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Copied while still open: the log has not been written back.
        fs::copy_file(dir_ / "old.db", database_);
        // SQLite finds a log by the database's name plus "-wal", so the copy has to be renamed
        // along with its database or its rows would be ignored. Both copies come before
        // sqlite3_close, which may write the log back and delete it.
        fs::copy_file(dir_ / "old.db-wal", database_ + "-wal");
        sqlite3_close(db);
        fs::remove(dir_ / "old.db");
        // Proves that the search can find a clear token here. Without this, the later checks that
        // tokens are gone could pass for the wrong reason.
        ASSERT_TRUE(OnDisk(database_, tokens_.front()));
    }

    // Declared before database_, whose initial value is built from it.
    TempDir dir_{"tokens"};
    const std::string database_ = dir_ / "tt.db";
    std::vector<std::string> tokens_;
};

TEST_F(ClearTokenDatabase, MigrationHashesEveryTokenInPlace) {
    engine::log::Capture capture;
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database_));
    EXPECT_EQ(storage.SchemaVersion(), server::Storage::LatestVersion());
    server::AccountStore accounts(storage);
    for (size_t i = 0; i < tokens_.size(); ++i) {
        auto found = accounts.FindByToken(tokens_[i]);
        ASSERT_TRUE(found) << tokens_[i];
        // The device number equals the token's index, so a digest written to the wrong row would
        // show here.
        EXPECT_EQ(found->deviceId, "device-" + std::to_string(i));
        // Checked while the storage is still open, so clearing the old text cannot be left to
        // Close.
        EXPECT_FALSE(OnDisk(database_, tokens_[i])) << tokens_[i];
    }
    std::vector<std::string> digests = StoredDigests(storage);
    ASSERT_EQ(digests.size(), tokens_.size() + 2);
    EXPECT_EQ(digests[0], storage.SecretDigest(tokens_[0]));
    EXPECT_EQ(digests[tokens_.size()], "");      // had none
    EXPECT_EQ(digests[tokens_.size() + 1], "");  // had an empty one: still none
    // Two accounts are without a digest at this point, and an empty token must not sign in as
    // either of them.
    EXPECT_FALSE(accounts.FindByToken(""));
    storage.Close();
    for (const std::string& token : tokens_) EXPECT_FALSE(OnDisk(database_, token)) << token;
}

TEST_F(ClearTokenDatabase, ALostKeySignsEveryoneOutAndADamagedOneStopsTheOpen) {
    engine::log::Capture capture;
    const std::string key = dir_ / std::string(server::Storage::kKeyFile);
    {
        server::Storage storage;
        ASSERT_TRUE(storage.Open(database_));
    }
    struct stat info {};
    ASSERT_EQ(::stat(key.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read and
    // write and gives nobody else access.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);

    // Tries an empty file, one shorter than 32 bytes and one longer. The stream that writes each
    // is a temporary in its own block, so the bytes are in the file before Open reads it.
    for (const char* damage : {"", "short", "far too long for a key of thirty-two bytes"}) {
        { std::ofstream(key, std::ios::trunc) << damage; }
        // A new capture for each round, so the message has to come from this round's Open.
        engine::log::Capture refused;
        server::Storage storage;
        EXPECT_FALSE(storage.Open(database_)) << damage;
        EXPECT_TRUE(refused.Contains(key + " is damaged")) << damage;
        EXPECT_EQ(Bytes(key), damage);  // left as it was for its owner to look at
    }

    // A missing key is treated differently from a damaged one: Open succeeds with a new key. The
    // stored digests were made with the old key, so the same tokens no longer match them.
    fs::remove(key);
    server::Storage storage;
    ASSERT_TRUE(storage.Open(database_));
    EXPECT_TRUE(capture.Contains("made a new token key"));
    server::AccountStore accounts(storage);
    EXPECT_FALSE(accounts.FindByToken(tokens_.front()));
}

TT_ON_EACH_ENGINE(StoredTokensOnEachEngine);

}  // namespace
