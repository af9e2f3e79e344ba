/*
 * Exercises PgConnection against a real PostgreSQL server that the fixture starts for each test,
 * skipping where none is available. Statements go through Exec with separate parameters, through
 * ExecScript for several statements at once, or through Serializable, which runs a body in a
 * transaction and repeats it after a serialization failure. Failures come back in a PgResult as a
 * message and an SQLSTATE code, and the tests check both along with what the tables hold
 * afterwards. Other tests cover passwords in errors and logs, and a server that stops and returns.
 */
#include <gtest/gtest.h>

#include "cluster/ThrowAwayPostgres.h"
#include "engine/Log.h"
#include "server/cluster/PgConnection.h"

namespace {

using cluster::PgConnection;
using cluster::PgResult;
using cluster::PgValue;
using clustertest::ThrowAwayPostgres;

class PgConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = ThrowAwayPostgres::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        std::string error;
        ASSERT_TRUE(postgres_.Start(error)) << error;
        ASSERT_TRUE(db_.Open(postgres_.address(), error)) << error;
    }

    // Runs a statement that must succeed.
    PgResult Must(std::string_view sql, const std::vector<PgValue>& params = {}) {
        // Only EXPECT works here: gtest's ASSERT macros return without a value, which a function
        // returning PgResult cannot do. A failure is therefore recorded and the test carries on.
        PgResult result = db_.Exec(sql, params);
        EXPECT_TRUE(result.ok()) << sql << ": " << result.error;
        return result;
    }

    // Declared before the connection, so the connection is destroyed while the server object still
    // exists.
    ThrowAwayPostgres postgres_;
    PgConnection db_;
};

TEST_F(PgConnectionTest, ValuesHoldingSqlStayData) {
    Must("CREATE TABLE notes (id serial PRIMARY KEY, body text NOT NULL)");
    const std::string values[] = {
        "'; DROP TABLE notes; --",
        "Robert'); DELETE FROM notes; --",
        "' OR '1'='1",
        "$1 $2",
        "back\\slash \\' and \"double\"",
        "",
        "line\nbreak\ttab",
        "héllo wörld ✓",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        // The new id comes back as text and goes straight into the next query as a parameter, so
        // each value is read from its own row.
        PgResult inserted = Must("INSERT INTO notes (body) VALUES ($1) RETURNING id", {value});
        ASSERT_EQ(inserted.rows.size(), 1u);
        EXPECT_EQ(inserted.affected, 1);
        PgResult read = Must("SELECT body FROM notes WHERE id = $1", {inserted.rows[0][0]});
        ASSERT_EQ(read.rows.size(), 1u);
        EXPECT_EQ(read.rows[0][0], value);
    }
    // Every row is still there, and a value compared in a WHERE only matches itself.
    EXPECT_EQ(Must("SELECT count(*) FROM notes").rows[0][0], std::to_string(std::size(values)));
    // Spliced into the SQL, this text would make the condition true for all eight rows. As a
    // parameter it equals just the one row that stores it.
    EXPECT_EQ(Must("SELECT count(*) FROM notes WHERE body = $1", {"' OR '1'='1"}).rows[0][0], "1");
    EXPECT_EQ(Must("SELECT count(*) FROM notes WHERE body = $1", {"x' OR '1'='1"}).rows[0][0], "0");
}

// A migration: several statements in one call; the first that fails stops it
// with the server's message and code, and what came before it in the same
// implicit transaction is not kept.
TEST_F(PgConnectionTest, AScriptRunsItsStatementsUntilOneFails) {
    PgResult made = db_.ExecScript(
        "CREATE TABLE steps (n integer NOT NULL); INSERT INTO steps VALUES (1); "
        "INSERT INTO steps VALUES (2);");
    ASSERT_TRUE(made.ok()) << made.error;
    EXPECT_EQ(Must("SELECT count(*) FROM steps").rows[0][0], "2");

    // The row 3 is inserted first, NULL then breaks the NOT NULL column, and 4 is not reached. The
    // count staying at 2 shows that 3 was undone as well.
    PgResult failed = db_.ExecScript(
        "INSERT INTO steps VALUES (3); INSERT INTO steps VALUES (NULL); "
        "INSERT INTO steps VALUES (4);");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.sqlstate, "23502");  // not_null_violation
    EXPECT_EQ(Must("SELECT count(*) FROM steps").rows[0][0], "2");
}

TEST_F(PgConnectionTest, NullIsNotTheEmptyText) {
    // Sends a null and an empty text as parameters and writes the same two as literals, so both
    // directions are compared. The casts give the parameters a type, which the bare query would
    // leave open.
    PgResult result = Must("SELECT $1::text, $2::text, NULL, ''", {std::nullopt, ""});
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0], (cluster::PgRow{std::nullopt, "", std::nullopt, ""}));

    Must("CREATE TABLE names (name text NOT NULL)");
    PgResult refused = db_.Exec("INSERT INTO names VALUES ($1)", {std::nullopt});
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.sqlstate, "23502");  // not_null_violation
}

TEST_F(PgConnectionTest, AnErrorCarriesTheServersMessageAndCode) {
    Must("CREATE TABLE players (name text PRIMARY KEY)");
    Must("INSERT INTO players VALUES ('ann')");
    struct Case {
        const char* sql;
        std::vector<PgValue> params;
        const char* sqlstate;
        const char* message;
    };
    // The second case shows that Exec takes a single statement: the appended DROP is refused as a
    // whole, and the count at the end of the test confirms that the table is still there.
    const Case cases[] = {
        {"SELEC 1", {}, "42601", "syntax error"},
        {"SELECT 1; DROP TABLE players", {}, "42601", "multiple commands"},
        {"SELECT 1 / 0", {}, "22012", "division by zero"},
        {"SELECT * FROM nowhere", {}, "42P01", "\"nowhere\" does not exist"},
        {"INSERT INTO players VALUES ($1)", {"ann"}, "23505", "duplicate key"},
        {"SELECT $1::int", {"twelve"}, "22P02", "invalid input syntax"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        PgResult result = db_.Exec(c.sql, c.params);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.sqlstate, c.sqlstate);
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
        // Running any of these again would fail the same way, so none may be reported as worth a
        // retry.
        EXPECT_FALSE(result.ShouldRetry());
    }
    // A value PostgreSQL text cannot hold is refused before anything is sent.
    PgResult nul = db_.Exec("INSERT INTO players VALUES ($1)", {std::string("a\0b", 3)});
    EXPECT_FALSE(nul.ok());
    EXPECT_NE(nul.error.find("$1"), std::string::npos);
    // None of it spoiled the connection, and the table survived.
    EXPECT_EQ(Must("SELECT count(*) FROM players").rows[0][0], "1");
}

TEST_F(PgConnectionTest, SerializableRunsATransactionThatFailedToSerializeAgain) {
    PgConnection other;
    std::string error;
    ASSERT_TRUE(other.Open(postgres_.address(), error)) << error;
    Must("CREATE TABLE wallets (id int PRIMARY KEY, coins int NOT NULL)");

    // `conflicts`: how many of the first runs another connection changes the row
    // between our reading and our writing it.
    struct Case {
        int conflicts;
        int attempts;
        bool ok;
        int runs;
    };
    // With one conflict, run 1 reads 1000, the other connection makes it 1100, and our write
    // fails. Run 2 reads 1100 and writes 1090. With three conflicts all three attempts are used
    // up, and the row ends at 1300 without our change.
    const Case cases[] = {{0, 3, true, 1}, {1, 3, true, 2}, {2, 3, true, 3}, {3, 3, false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.conflicts << " conflicts, " << c.attempts);
        Must("DELETE FROM wallets");
        Must("INSERT INTO wallets VALUES (1, 1000)");
        int runs = 0;
        PgResult result = db_.Serializable(
            [&] {
                // Counted before anything can fail, so abandoned runs are included. The body runs
                // from the top each time and must read the row again.
                ++runs;
                PgResult read = db_.Exec("SELECT coins FROM wallets WHERE id = 1");
                if (!read.ok()) return read;
                if (runs <= c.conflicts) {
                    // This commits at once on its own connection, after our SELECT has fixed the
                    // transaction's snapshot. Our later UPDATE of the same row then fails with
                    // 40001.
                    EXPECT_TRUE(other.Exec("UPDATE wallets SET coins = coins + 100").ok());
                }
                // The new amount is computed here from what was read, not in SQL, so committing a
                // stale read would wipe out the other connection's 100 coins.
                const int coins = std::stoi(*read.rows[0][0]);
                return db_.Exec("UPDATE wallets SET coins = $1 WHERE id = 1",
                                {std::to_string(coins - 10)});
            },
            c.attempts);
        EXPECT_EQ(result.ok(), c.ok) << result.error;
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(result.sqlstate, c.ok ? "" : "40001");
        // Each of the other's changes counts, and ours exactly once when it went through.
        const int expected = 1000 + 100 * c.conflicts - (c.ok ? 10 : 0);
        EXPECT_EQ(Must("SELECT coins FROM wallets").rows[0][0], std::to_string(expected));
    }
}

TEST_F(PgConnectionTest, SerializableRollsBackAFailureAndNeverCommitsPartOfIt) {
    Must("CREATE TABLE players (name text PRIMARY KEY)");
    Must("INSERT INTO players VALUES ('ann')");
    int runs = 0;
    // A failure the body returns: rolled back, not run again.
    PgResult failed = db_.Serializable([&] {
        ++runs;
        // This insert succeeds, so only a rollback can remove 'bob' after the duplicate 'ann'
        // fails.
        PgResult first = db_.Exec("INSERT INTO players VALUES ('bob')");
        if (!first.ok()) return first;
        return db_.Exec("INSERT INTO players VALUES ('ann')");
    });
    EXPECT_EQ(failed.sqlstate, "23505");
    EXPECT_EQ(runs, 1);
    // A failure the body overlooks: the server rolled the transaction back, and says so.
    PgResult overlooked = db_.Serializable([&] {
        // Both results are ignored on purpose. After the duplicate key the server has aborted the
        // transaction, and a COMMIT then ends in a rollback, which must be reported although the
        // body returned success.
        db_.Exec("INSERT INTO players VALUES ('cat')");
        db_.Exec("INSERT INTO players VALUES ('ann')");
        return PgResult{};
    });
    EXPECT_FALSE(overlooked.ok());
    EXPECT_NE(overlooked.error.find("rolled back"), std::string::npos) << overlooked.error;
    // A transaction inside a transaction is refused.
    PgResult nested = db_.Serializable([&] { return db_.Serializable([] { return PgResult{}; }); });
    EXPECT_FALSE(nested.ok());

    // One name left means that neither 'bob' nor 'cat' was kept.
    EXPECT_EQ(Must("SELECT string_agg(name, ',') FROM players").rows[0][0], "ann");
}

TEST_F(PgConnectionTest, ThePasswordIsInNoErrorAndNoLogLine) {
    const std::string& password = postgres_.password();
    const std::string port = std::to_string(postgres_.port());
    const std::string wrong = "Wr0ng" + password;
    // The wrong password sits in the user part, in the query, beside an unknown database, before a
    // malformed percent escape, and as an invalid sslmode. These fail at different points, from
    // parsing the address to signing in, and each could quote the password in its own message.
    const std::string addresses[] = {
        "postgresql://tt:" + wrong + "@127.0.0.1:" + port + "/tt_test",
        "postgresql://127.0.0.1:" + port + "/tt_test?user=tt&password=" + wrong,
        "postgresql://tt:" + wrong + "@127.0.0.1:" + port + "/no_such_database",
        "postgresql://tt:" + wrong + "%@127.0.0.1:" + port + "/tt_test",
        "postgresql://tt:" + wrong + "@127.0.0.1:" + port + "/tt_test?sslmode=" + wrong,
    };
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        engine::log::Capture capture;
        PgConnection connection;
        std::string error;
        EXPECT_FALSE(connection.Open(address, error));
        // An empty error would pass the next check without showing anything.
        EXPECT_NE(error, "");
        EXPECT_EQ(error.find(wrong), std::string::npos) << error;
        EXPECT_FALSE(capture.Contains(wrong));
    }
    // Connected: the address it shows and its errors hold no password either.
    EXPECT_EQ(db_.address().find(password), std::string::npos);
    EXPECT_NE(db_.address().find("tt:****@127.0.0.1"), std::string::npos) << db_.address();
    // PostgreSQL quotes the offending value in this kind of error, so the password would appear if
    // the server's text were passed on unchanged.
    PgResult failed = db_.Exec("SELECT $1::int", {password});
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error.find(password), std::string::npos) << failed.error;
}

TEST_F(PgConnectionTest, AServerThatWentAwayGivesErrorsUntilTheConnectionIsOpenedAgain) {
    Must("CREATE TABLE kept (n int)");
    Must("INSERT INTO kept VALUES (7)");
    postgres_.Stop();
    EXPECT_FALSE(db_.Exec("SELECT n FROM kept").ok());
    EXPECT_FALSE(db_.connected());
    // The first failure marks the connection as lost. Later calls, transactions included, must
    // also return errors.
    EXPECT_FALSE(db_.Exec("SELECT n FROM kept").ok());
    EXPECT_FALSE(db_.Serializable([] { return PgResult{}; }).ok());

    std::string error;
    ASSERT_TRUE(postgres_.Start(error)) << error;
    // Reopen is given no address, so the connection uses the one it was opened with. The row read
    // next also shows that this server keeps its data across Stop and Start.
    ASSERT_TRUE(db_.Reopen(error)) << error;
    EXPECT_EQ(Must("SELECT n FROM kept").rows[0][0], "7");
}

}  // namespace
