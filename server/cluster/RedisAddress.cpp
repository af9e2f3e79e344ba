#include "server/cluster/RedisAddress.h"

#include <charconv>

namespace cluster {
namespace {

// The whole text must be the number: "80x" stops early, "" has no digits and "99999999999"
// overflows int, so all three give nullopt.
std::optional<int> Number(std::string_view text, int lowest, int highest) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

}  // namespace

// A ':' in the host can only mean IPv6, and the brackets keep it apart from the port, so that
// Parse can read the text again.
std::string RedisAddress::Text() const {
    const bool v6 = host.find(':') != std::string::npos;
    return "redis://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/" +
           std::to_string(database);
}

std::optional<RedisAddress> RedisAddress::Parse(std::string_view text, std::string& error) {
    constexpr std::string_view kScheme = "redis://";
    if (!text.starts_with(kScheme)) {
        error = "a Redis address must start with redis://";
        return std::nullopt;
    }
    std::string_view rest = text.substr(kScheme.size());
    if (rest.find('@') != std::string_view::npos) {
        // Said without quoting it: what stands before the '@' may be a password.
        error = "a Redis address with a user name or password is not supported";
        return std::nullopt;
    }
    RedisAddress address;
    size_t slash = rest.find('/');
    std::string_view hostPort = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        // A '/' with nothing after it is refused, not read as database 0. The upper bound is
        // 1048576.
        std::optional<int> database = Number(rest.substr(slash + 1), 0, 1 << 20);
        if (!database) {
            error = "the Redis database after '/' must be a number from 0";
            return std::nullopt;
        }
        address.database = *database;
    }
    // Being set tells "host:" from "host": the first has an empty port text and is refused, the
    // second keeps the default port.
    std::optional<std::string_view> portText;  // set when a ':' follows the host
    if (hostPort.starts_with('[')) {
        size_t close = hostPort.find(']');
        if (close == std::string_view::npos) {
            error = "a Redis address has a '[' without its ']'";
            return std::nullopt;
        }
        address.host = hostPort.substr(1, close - 1);
        std::string_view after = hostPort.substr(close + 1);
        if (!after.empty() && !after.starts_with(':')) {
            error = "a Redis address has text after its host";
            return std::nullopt;
        }
        if (!after.empty()) portText = after.substr(1);
    } else {
        // An IPv6 host without brackets fails here: "::1" leaves an empty host, and "fe80::1"
        // leaves ":1" as its port, which is no number.
        size_t colon = hostPort.find(':');
        address.host = hostPort.substr(0, colon);
        if (colon != std::string_view::npos) portText = hostPort.substr(colon + 1);
    }
    if (address.host.empty()) {
        error = "a Redis address needs a host";
        return std::nullopt;
    }
    if (portText) {
        std::optional<int> port = Number(*portText, 1, 65535);
        if (!port) {
            error = "the Redis port must be a number from 1 to 65535";
            return std::nullopt;
        }
        address.port = *port;
    }
    return address;
}

}  // namespace cluster
