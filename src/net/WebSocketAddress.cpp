/*
 * Splits a WebSocket URL into scheme, host, port and target, and rejects what the later connection
 * steps could not use. ParseWebSocketAddress cuts the text first and checks the characters of each
 * piece afterwards, leaving through Fail with a short reason. HostHeader puts host and port
 * together again, and IsLoopbackHost judges a host by its text, without a name lookup.
 */
#include "net/WebSocketAddress.h"

#include <boost/asio/ip/address.hpp>
#include <cctype>

namespace net {
namespace {

// Lets the parser reject in one return statement; a null `error` just drops the reason.
std::optional<WebSocketAddress> Fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return std::nullopt;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, which a plain char can hold, hence the cast
    // to unsigned char.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

std::string WebSocketAddress::HostHeader() const {
    // A colon in the host can only come from an IPv6 literal: "::1" with port 443 gives
    // "[::1]:443".
    std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return name + ":" + std::to_string(port);
}

std::optional<WebSocketAddress> ParseWebSocketAddress(std::string_view url, std::string* error) {
    WebSocketAddress out;
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return Fail(error, "no scheme");
    std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme == "wss") {
        out.secure = true;
        out.port = 443;
    } else if (scheme == "ws") {
        out.secure = false;
        out.port = 80;
    } else {
        return Fail(error, "scheme is not ws or wss");
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    size_t targetStart = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, targetStart);
    if (targetStart != std::string_view::npos) {
        std::string_view target = rest.substr(targetStart);
        out.target = target[0] == '/' ? std::string(target) : "/" + std::string(target);
    }
    if (authority.find('@') != std::string_view::npos) return Fail(error, "user info not allowed");

    std::string_view portText;
    if (!authority.empty() && authority[0] == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return Fail(error, "unclosed IPv6 bracket");
        // Stored without the brackets, the form make_address_v6 below expects.
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return Fail(error, "junk after IPv6 host");
            portText = after.substr(1);
            if (portText.empty()) return Fail(error, "empty port");
        }
    } else {
        // Without brackets the first colon starts the port, so a bare "::1" leaves the host empty
        // and is rejected. With no colon, substr(0, npos) takes the whole authority.
        size_t colon = authority.find(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return Fail(error, "empty port");
        }
    }
    if (out.host.empty()) return Fail(error, "empty host");
    // A host name is letters, digits, '-', '.' and '_'; an IPv6 literal adds ':'
    // and '%' for its zone. Anything else (NUL, control bytes, blanks, non-ASCII)
    // would reach the resolver, the TLS name check and the Host header as is.
    bool literal = !authority.empty() && authority[0] == '[';
    for (char c : out.host) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '.' || c == '_';
        if (!plain && !(literal && (c == ':' || c == '%')))
            return Fail(error, "bad character in host");
    }
    if (literal) {
        boost::system::error_code ec;
        // The character test lets through texts such as "1:2", so the real parser decides whether
        // the literal is an address.
        boost::asio::ip::make_address_v6(out.host, ec);
        if (ec) return Fail(error, "bad IPv6 literal");
    }
    if (!portText.empty()) {
        // Five digits give at most 99999, so the sum below cannot overflow. Leading zeros count
        // towards the length: "00080" is port 80, "000080" is refused.
        if (portText.size() > 5) return Fail(error, "port out of range");
        unsigned value = 0;
        for (char c : portText) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return Fail(error, "port not a number");
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return Fail(error, "port out of range");
        out.port = static_cast<std::uint16_t>(value);
    }
    // The target becomes part of the HTTP request line, where a blank or line break would end it
    // early.
    for (char c : out.target) {
        if (static_cast<unsigned char>(c) <= ' ')
            return Fail(error, "blank or control character in path");
    }
    return out;
}

bool IsLoopbackHost(std::string_view host) {
    if (Lower(host) == "localhost") return true;
    boost::system::error_code ec;
    // Text that is not an address sets ec and gives false. An IPv6 host must come without
    // brackets, as in WebSocketAddress::host.
    auto address = boost::asio::ip::make_address(std::string(host), ec);
    return !ec && address.is_loopback();
}

}  // namespace net
