#include "server/cluster/ServiceAddress.h"

#include <algorithm>
#include <cctype>

namespace cluster {
namespace {

constexpr std::string_view kMask = "****";

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool EscapesAreWhole(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        if (i + 2 >= text.size() || !IsHex(text[i + 1]) || !IsHex(text[i + 2])) return false;
        i += 2;
    }
    return true;
}

std::string Decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AddSecret(ServiceAddress& address, std::string_view written) {
    if (written.empty()) return;
    address.secrets.emplace_back(written);
    std::string decoded = Decoded(written);
    if (decoded != written) address.secrets.push_back(std::move(decoded));
}

// The query's "password=..." values masked, their values added to the secrets.
std::string MaskedQuery(std::string_view query, ServiceAddress& address) {
    std::string out;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = std::min(query.find('&', start), query.size());
        std::string_view pair = query.substr(start, end - start);
        size_t equals = pair.find('=');
        if (equals != std::string_view::npos && Decoded(pair.substr(0, equals)) == "password" &&
            equals + 1 < pair.size()) {
            AddSecret(address, pair.substr(equals + 1));
            out.append(pair.substr(0, equals + 1)).append(kMask);
        } else {
            out.append(pair);
        }
        if (end < query.size()) out += '&';
        start = end + 1;
    }
    return out;
}

ServiceAddress Refused(std::string_view scheme, std::string problem) {
    // Nothing of a refused address is shown past its scheme: where its password
    // ends is exactly what is unclear.
    ServiceAddress address;
    address.redacted = std::string(scheme) + std::string(kMask);
    address.problem = std::move(problem);
    return address;
}

}  // namespace

ServiceAddress ReadServiceAddress(std::string_view text,
                                  std::span<const std::string_view> schemes) {
    auto scheme = std::find_if(schemes.begin(), schemes.end(),
                               [&](std::string_view s) { return text.starts_with(s); });
    if (scheme == schemes.end()) {
        std::string expected;
        for (std::string_view s : schemes)
            expected += (expected.empty() ? "" : " or ") + std::string(s);
        return Refused("", "the address must start with " + expected);
    }
    if (!EscapesAreWhole(text)) {
        return Refused(*scheme, "the address has a '%' that is not followed by two hex digits");
    }
    std::string_view rest = text.substr(scheme->size());
    ServiceAddress address;
    address.redacted = *scheme;
    // Client libraries take the user name and password up to the first '@' before any
    // '/'; a second '@' or an earlier '/' means one of them was not %-encoded.
    size_t at = rest.find('@');
    if (at != std::string_view::npos) {
        if (rest.find('/') < at) {
            return Refused(*scheme, "a '/' in the user name or password must be written %2F");
        }
        if (rest.find('@', at + 1) != std::string_view::npos) {
            return Refused(*scheme, "an '@' in the user name or password must be written %40");
        }
        std::string_view userInfo = rest.substr(0, at);
        size_t colon = userInfo.find(':');
        if (colon != std::string_view::npos && colon + 1 < userInfo.size()) {
            AddSecret(address, userInfo.substr(colon + 1));
            address.redacted.append(userInfo.substr(0, colon + 1)).append(kMask);
        } else {
            address.redacted.append(userInfo);
        }
        address.redacted += '@';
        rest.remove_prefix(at + 1);
    }
    size_t question = rest.find('?');
    address.redacted.append(rest.substr(0, question));
    if (question != std::string_view::npos) {
        address.redacted += '?';
        address.redacted += MaskedQuery(rest.substr(question + 1), address);
    }
    // A password may stand elsewhere in the address too.
    address.redacted = WithoutSecrets(std::move(address.redacted), address.secrets);
    return address;
}

std::string WithoutSecrets(std::string text, const std::vector<std::string>& secrets) {
    // Longest first, so that a secret holding another is masked whole.
    std::vector<std::string> order = secrets;
    std::sort(order.begin(), order.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& secret : order) {
        if (secret.empty()) continue;
        for (size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + kMask.size())) {
            text.replace(at, secret.size(), kMask);
        }
    }
    return text;
}

}  // namespace cluster
