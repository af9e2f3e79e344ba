/*
 * Exercises RedisLink against a Redis server started for each test, skipping where none is
 * available. A command goes out as a list of arguments and comes back as a RedisReply, whose kind
 * tells text, integer, array, nil and error apart. The tests check that bytes pass through
 * unchanged, that an error reply leaves the link usable, and that a lost link reconnects on a
 * later command to the database it was opened with. The last test needs no server and covers
 * addresses that Open refuses.
 */
#include <gtest/gtest.h>

#include "cluster/ThrowAwayRedis.h"
#include "engine/Log.h"
#include "server/cluster/RedisLink.h"

namespace {

using cluster::RedisLink;
using cluster::RedisReply;
using clustertest::ThrowAwayRedis;
using Kind = RedisReply::Kind;

class RedisLinkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::string why = ThrowAwayRedis::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        std::string error;
        ASSERT_TRUE(redis_.Start(error)) << error;
        ASSERT_TRUE(link_.Open(redis_.address(), error)) << error;
    }

    // The address of the same server with another database.
    std::string Database(int number) const {
        return "redis://127.0.0.1:" + std::to_string(redis_.port()) + "/" + std::to_string(number);
    }

    // Declared before the link, so the link is destroyed first.
    ThrowAwayRedis redis_;
    RedisLink link_;
};

TEST_F(RedisLinkTest, KeysAndValuesTravelAsTheyAre) {
    std::string large(100000, '\0');
    // Since 7 and 256 share no factor, the sequence 0, 7, 14 and so on passes through all 256 byte
    // values, NUL, CR and LF among them, before it repeats.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7);
    const std::pair<std::string, std::string> entries[] = {
        {"plain", "value"},
        {std::string("nul\0key", 7), std::string("nul\0value", 9)},
        // What would be a second command if anything formatted it into the first.
        {"inject", "x\r\n*3\r\n$3\r\nSET\r\n$6\r\ninject\r\n$6\r\nhacked\r\n"},
        {"spaces and \"quotes\"", "' ; $1 %s %d"},
        {"empty", ""},
        {"large", large},
    };
    for (const auto& [key, value] : entries) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(link_.Command({"SET", key, value}).IsText("OK"));
        RedisReply read = link_.Command({"GET", key});
        EXPECT_EQ(read.kind, Kind::Text);
        EXPECT_EQ(read.text, value);
        // STRLEN gives the length as the server sees it, which checks the stored value apart from
        // how GET's reply is read.
        RedisReply length = link_.Command({"STRLEN", key});
        EXPECT_EQ(length.kind, Kind::Integer);
        EXPECT_EQ(length.integer, static_cast<std::int64_t>(value.size()));
    }
    // Six keys for six entries: none was lost, merged with another or added by a value.
    EXPECT_EQ(link_.Command({"DBSIZE"}).integer, static_cast<std::int64_t>(std::size(entries)));
    // A missing key gives nil, unlike the key "empty" above, which gives an empty text.
    EXPECT_TRUE(link_.Command({"GET", "missing"}).IsNil());
    // Built arguments work the same.
    const std::vector<std::string> push = {"RPUSH", "queue", "a", std::string("b\0c", 3)};
    EXPECT_EQ(link_.Command(push).integer, 2);
    RedisReply list = link_.Command({"LRANGE", "queue", "0", "-1"});
    ASSERT_EQ(list.kind, Kind::Array);
    ASSERT_EQ(list.elements.size(), 2u);
    EXPECT_TRUE(list.elements[0].IsText("a"));
    EXPECT_TRUE(list.elements[1].IsText(std::string("b\0c", 3)));
}

TEST_F(RedisLinkTest, AnErrorReplyIsAnErrorAndTheLinkGoesOn) {
    ASSERT_TRUE(link_.Command({"SET", "name", "ann"}).IsText("OK"));
    struct Case {
        std::vector<std::string> argv;
        const char* error;
    };
    // The first four are refused by the server, for example INCR on the text "ann". The empty
    // command has no name to send, yet it too must give an error and leave the link connected.
    const Case cases[] = {
        {{"NOSUCHCOMMAND", "x"}, "ERR unknown command"},
        {{"INCR", "name"}, "ERR value is not an integer"},
        {{"LPUSH", "name", "x"}, "WRONGTYPE"},
        {{"GET"}, "ERR wrong number of arguments"},
        {{}, "an empty command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        RedisReply reply = link_.Command(c.argv);
        EXPECT_TRUE(reply.IsError());
        EXPECT_TRUE(reply.text.starts_with(c.error)) << reply.text;
        EXPECT_TRUE(link_.connected());
    }
    EXPECT_TRUE(link_.Command({"GET", "name"}).IsText("ann"));
}

TEST_F(RedisLinkTest, ConnectsAgainToTheSameDatabaseAfterTheServerCameBack) {
    RedisLink third;
    std::string error;
    ASSERT_TRUE(third.Open(Database(3), error)) << error;
    ASSERT_TRUE(third.Command({"SET", "k", "before"}).IsText("OK"));

    redis_.Kill();
    // The command that meets the dead server fails and names the full address, database number
    // included.
    RedisReply lost = third.Command({"GET", "k"});
    EXPECT_TRUE(lost.IsError());
    EXPECT_NE(lost.text.find(Database(3)), std::string::npos) << lost.text;
    EXPECT_FALSE(third.connected());

    ASSERT_TRUE(redis_.Start(error)) << error;
    // No Open is called here: the command itself makes the link connect again.
    ASSERT_TRUE(third.Command({"SET", "k", "after"}).IsText("OK"));
    EXPECT_TRUE(third.connected());
    // It selected database 3 again: the link on database 0 does not see the key.
    EXPECT_TRUE(link_.Command({"GET", "k"}).IsNil());
    // A fresh link looks in database 3 without relying on what the reconnected link believes it
    // selected.
    RedisLink check;
    ASSERT_TRUE(check.Open(Database(3), error)) << error;
    EXPECT_TRUE(check.Command({"GET", "k"}).IsText("after"));
}

TEST(RedisLink, RefusesWhatItCannotReachWithAClearError) {
    const std::string nobody =
        "redis://127.0.0.1:" + std::to_string(nettest::FreeLoopbackPort()) + "/0";
    // Each address is paired with text its error must contain. For the port where nobody listens,
    // that is the address itself, while the password in the first case must show up in neither the
    // error nor the log.
    const std::pair<std::string, std::string> cases[] = {
        {"redis://:s3cret@127.0.0.1:6379", "user name or password"},
        {"http://127.0.0.1:6379", "must start with redis://"},
        {nobody, nobody},
    };
    for (const auto& [address, said] : cases) {
        SCOPED_TRACE(address);
        engine::log::Capture capture;
        RedisLink link;
        std::string error;
        EXPECT_FALSE(link.Open(address, error));
        EXPECT_NE(error.find(said), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos);
        EXPECT_FALSE(capture.Contains("s3cret"));
        EXPECT_FALSE(link.connected());
    }
    // A link that was never opened answers with an error reply.
    RedisLink unopened;
    EXPECT_TRUE(unopened.Command({"PING"}).IsError());
}

}  // namespace
