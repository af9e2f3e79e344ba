#include <gtest/gtest.h>

#include <array>

#include "server/cluster/RedisAddress.h"
#include "server/cluster/ServiceAddress.h"

namespace {

using cluster::ReadServiceAddress;
using cluster::RedisAddress;

constexpr std::array<std::string_view, 2> kPostgres = {"postgresql://", "postgres://"};

struct Redaction {
    const char* address;
    const char* shown;
    std::vector<std::string> secrets;
};

TEST(ServiceAddress, ShowsEveryPasswordAsStars) {
    const Redaction cases[] = {
        {"postgresql://tt:s3cret@127.0.0.1:5432/db",
         "postgresql://tt:****@127.0.0.1:5432/db",
         {"s3cret"}},
        {"postgres://tt@db.example/tt", "postgres://tt@db.example/tt", {}},
        {"postgresql://db.example/tt", "postgresql://db.example/tt", {}},
        // An encoded password is hidden as written and as libpq reads it.
        {"postgresql://tt:p%40ss%2Fw@h/db", "postgresql://tt:****@h/db", {"p%40ss%2Fw", "p@ss/w"}},
        {"postgresql://h/db?user=tt&password=s3cret&sslmode=require",
         "postgresql://h/db?user=tt&password=****&sslmode=require",
         {"s3cret"}},
        {"postgresql://tt:one@h/db?password=two",
         "postgresql://tt:****@h/db?password=****",
         {"one", "two"}},
        // libpq takes the password up to the '@', a '?' in it included.
        {"postgresql://tt:a?b@h/db", "postgresql://tt:****@h/db", {"a?b"}},
        {"postgresql://tt:@h/db", "postgresql://tt:@h/db", {}},
        {"postgresql://tt:pw1@h/db?application_name=pw1",
         "postgresql://tt:****@h/db?application_name=****",
         {"pw1"}},
    };
    for (const Redaction& c : cases) {
        SCOPED_TRACE(c.address);
        cluster::ServiceAddress address = ReadServiceAddress(c.address, kPostgres);
        EXPECT_EQ(address.problem, "");
        EXPECT_EQ(address.redacted, c.shown);
        EXPECT_EQ(address.secrets, c.secrets);
    }
}

TEST(ServiceAddress, RefusesWhatALibraryWouldReadDifferentlyWithoutQuotingIt) {
    const char* cases[] = {
        "mysql://tt:s3cret@h/db",
        "postgresql://tt:s3c%zzret@h/db",  // a broken escape
        "postgresql://tt:s3c%2@h/db",
        "postgresql://tt:s3c/ret@h/db",  // libpq would take "tt:s3c" for a host
        "postgresql://tt:s3c@ret@h/db",  // ... and "ret@h" for one
        "postgresql://h/db?password=s3c%ret",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        cluster::ServiceAddress address = ReadServiceAddress(text, kPostgres);
        EXPECT_NE(address.problem, "");
        EXPECT_EQ(address.problem.find("s3c"), std::string::npos);
        EXPECT_EQ(address.redacted.find("s3c"), std::string::npos);
    }
}

TEST(ServiceAddress, ScrubsEverySecretFromAText) {
    EXPECT_EQ(cluster::WithoutSecrets("pw p@ss and p%40ss, again p@ss", {"p%40ss", "p@ss"}),
              "pw **** and ****, again ****");
    // A secret inside a longer one does not leave the longer one's rest behind.
    EXPECT_EQ(cluster::WithoutSecrets("abcdef", {"cd", "abcdef"}), "****");
    EXPECT_EQ(cluster::WithoutSecrets("nothing here", {""}), "nothing here");
}

struct RedisCase {
    const char* address;
    const char* host;
    int port;
    int database;
};

TEST(RedisAddress, ReadsHostPortAndDatabase) {
    const RedisCase cases[] = {
        {"redis://127.0.0.1:6380/2", "127.0.0.1", 6380, 2},
        {"redis://cache.example", "cache.example", 6379, 0},
        {"redis://cache.example/5", "cache.example", 6379, 5},
        {"redis://[::1]:7000/1", "::1", 7000, 1},
        {"redis://[::1]", "::1", 6379, 0},
    };
    for (const RedisCase& c : cases) {
        SCOPED_TRACE(c.address);
        std::string error;
        std::optional<RedisAddress> address = RedisAddress::Parse(c.address, error);
        ASSERT_TRUE(address) << error;
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->database, c.database);
    }
    std::string error;
    EXPECT_EQ(RedisAddress::Parse("redis://[::1]:7000/1", error)->Text(), "redis://[::1]:7000/1");
    EXPECT_EQ(RedisAddress::Parse("redis://h", error)->Text(), "redis://h:6379/0");
}

TEST(RedisAddress, RefusesWhatIsNotOfThatForm) {
    const char* cases[] = {
        "http://h:6379",
        "redis://",
        "redis://:6379",
        "redis://h:",
        "redis://h:0",
        "redis://h:65536",
        "redis://h:63x9",
        "redis://h:6379/",
        "redis://h/-1",
        "redis://h/one",
        "redis://[::1",
        "redis://[::1]x",
        "redis://:s3cret@h:6379",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(RedisAddress::Parse(text, error));
        EXPECT_NE(error, "");
        EXPECT_EQ(error.find("s3cret"), std::string::npos);
    }
}

}  // namespace
