#pragma once
// Where a Redis server is: "redis://host:port[/db]" (the port 6379 when left out,
// database 0 when no "/db"); an IPv6 host is written in brackets ("[::1]").

#include <optional>
#include <string>
#include <string_view>

namespace cluster {

struct RedisAddress {
    std::string host;
    int port = 6379;
    int database = 0;

    // "redis://host:port/db", as it may be shown.
    std::string Text() const;
    // nullopt with `error` set when the address is not of that form.
    static std::optional<RedisAddress> Parse(std::string_view address, std::string& error);
};

}  // namespace cluster
