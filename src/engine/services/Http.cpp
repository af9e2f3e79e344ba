/*
 * Routes GET requests to the one installed client and holds the address rules that clients can
 * share. The Get overloads end in the same call, which turns the owner into its life token. They
 * do not apply Refusal themselves; the client does, as FakeHttp shows.
 */
#include "engine/services/Http.h"

#include <cctype>

#include "engine/Log.h"
#include "engine/services/Printable.h"

namespace engine {
namespace {

// Not owned: whoever sets a client keeps it alive until it is replaced or cleared.
HttpClient* current = nullptr;

constexpr std::size_t kLongestUrl = 8192;

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

HttpResult HttpResult::Failure(std::string error, int status) {
    HttpResult result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

std::optional<std::string> Http::Refusal(const HttpRequest& request) {
    const std::string& url = request.url;
    if (url.size() > kLongestUrl) return "refused: the address is too long";
    for (char c : url) {
        // Without the cast, bytes from 0x80 up could be negative and be refused as control
        // characters.
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return "refused: blanks or control characters in the address";
    }
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else
        return "refused: only http and https addresses are fetched";
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' ||
        url[hostStart] == '#') {
        return "refused: the address has no host";
    }
    if (request.maxBytes == 0) return "refused: a size cap of zero bytes";
    return std::nullopt;
}

HttpClient* Http::Current() {
    return current;
}
void Http::SetCurrent(HttpClient* client) {
    current = client;
}

void Http::Get(std::string url, const Object& owner, HttpClient::Done done) {
    HttpRequest request;
    request.url = std::move(url);
    Get(std::move(request), owner, std::move(done));
}

void Http::Get(HttpRequest request, const Object& owner, HttpClient::Done done) {
    // `done` is not called in this case, so a caller waiting for it hears nothing.
    if (!current) {
        log::Error("HTTP: no client; GET " + Printable(request.url) + " dropped");
        return;
    }
    current->Get(std::move(request), owner.life(), std::move(done));
}

}  // namespace engine
