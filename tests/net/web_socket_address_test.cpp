/*
 * Checks how a web socket address is split into its parts and which texts are refused. Tables of
 * cases feed ParseWebSocketAddress, which returns an optional address and can fill an error string
 * when it gives none. Accepted addresses are compared part by part, and some go on to build the
 * Host header. IsLoopbackHost is tested with bare host names, without the parser.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/WebSocketAddress.h"

namespace {

struct GoodAddress {
    const char* url;
    bool secure;
    const char* host;
    int port;
    const char* target;
};

TEST(WebSocketAddress, ReadsHostPortAndTarget) {
    const GoodAddress cases[] = {
        {"wss://game.example.com:3000/socket.io/?EIO=4&transport=websocket", true,
         "game.example.com", 3000, "/socket.io/?EIO=4&transport=websocket"},
        {"wss://game.example.com/socket.io/", true, "game.example.com", 443, "/socket.io/"},
        {"ws://127.0.0.1:8080/x?y=1", false, "127.0.0.1", 8080, "/x?y=1"},
        {"WS://localhost", false, "localhost", 80, "/"},
        {"wss://[::1]:4443/socket.io/", true, "::1", 4443, "/socket.io/"},
        {"wss://host?EIO=4", true, "host", 443, "/?EIO=4"},
    };
    for (const GoodAddress& c : cases) {
        SCOPED_TRACE(c.url);
        auto address = net::ParseWebSocketAddress(c.url);
        // ASSERT leaves the test here on failure, since the lines below dereference the optional.
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->secure, c.secure);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->target, c.target);
    }
}

TEST(WebSocketAddress, RefusesWhatIsNotAWebSocketAddress) {
    const char* cases[] = {
        "",
        "game.example.com:3000",
        "https://game.example.com/",
        "wss://",
        "wss://:3000/",
        "wss://host:/",
        "wss://host:0/",
        "wss://host:65536/",
        "wss://host:12ab/",
        "wss://host:1234567/",
        "wss://user@host/",
        "wss://[::1/",
        "wss://[::1]x/",
        "wss://host/pa th",
    };
    for (const char* url : cases) {
        SCOPED_TRACE(url);
        std::string error;
        EXPECT_FALSE(net::ParseWebSocketAddress(url, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(WebSocketAddress, RefusesHostsWithBytesNoHostNameHas) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes after an embedded \0; a plain char pointer would end the text
    // there and lose the case.
    const std::string cases[] = {
        "wss://local\0host:3000/"s,
        "wss://localhost\0.evil.example/"s,
        "wss://\0/"s,
        "wss://host\r\nX-Injected: 1/"s,
        "wss://ho\tst/"s,
        "wss://ho st/"s,
        "wss://ho\x7fst/"s,
        "wss://h\xc3\xb6st/"s,
        "wss://host\\evil/"s,
        "wss://[::1\0]:5/"s,
        "wss://[::1 ]/"s,
        "wss://ho%00st/"s,
    };
    for (const std::string& url : cases) {
        SCOPED_TRACE(testing::PrintToString(url));
        std::string error;
        EXPECT_FALSE(net::ParseWebSocketAddress(url, &error).has_value());
        EXPECT_EQ(error, "bad character in host");
    }
    EXPECT_EQ(net::ParseWebSocketAddress("wss://[fe80::1%eth0]:5/")->host, "fe80::1%eth0");
    // These pass the character check but have the wrong shape: no colon, an IPv4 address, or "::"
    // twice. Hence the different error.
    for (const char* literal : {"wss://[fe80e81%eth0]/", "wss://[1.2.3.4]/", "wss://[::1::2]/"}) {
        std::string error;
        EXPECT_FALSE(net::ParseWebSocketAddress(literal, &error)) << literal;
        EXPECT_EQ(error, "bad IPv6 literal") << literal;
    }
    EXPECT_EQ(net::ParseWebSocketAddress("wss://game-1.ex_ample.com/")->host,
              "game-1.ex_ample.com");
}

TEST(WebSocketAddress, HostHeaderBracketsIpv6) {
    // The parsed host is stored without its brackets, so they must be put back before the port is
    // added.
    EXPECT_EQ(net::ParseWebSocketAddress("wss://[::1]:5/")->HostHeader(), "[::1]:5");
    EXPECT_EQ(net::ParseWebSocketAddress("wss://a.b:5/")->HostHeader(), "a.b:5");
}

TEST(WebSocketAddress, LoopbackHostsAreOnlyThoseOfThisMachine) {
    const std::pair<const char*, bool> cases[] = {
        {"localhost", true},  {"LocalHost", true},    {"127.0.0.1", true},
        {"127.8.9.10", true}, {"::1", true},          {"128.0.0.1", false},
        {"10.0.0.1", false},  {"example.com", false}, {"localhost.example.com", false},
        {"", false},
    };
    for (const auto& [host, loopback] : cases) {
        SCOPED_TRACE(host);
        EXPECT_EQ(net::IsLoopbackHost(host), loopback);
    }
}

}  // namespace
