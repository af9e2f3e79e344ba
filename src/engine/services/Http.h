#pragma once
// HTTP GET of texts and pictures (and a small POST for sign-in answers). A request runs away from
// the main thread and its completion is delivered on the main thread, in a later frame, and only
// while the owner that asked for it is alive. Only http:// and https://
// addresses are fetched; answers larger than the request's cap fail.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace engine {

struct HttpRequest {
    static constexpr std::size_t kDefaultMaxBytes = 8u * 1024u * 1024u;

    std::string url;
    std::size_t maxBytes = kDefaultMaxBytes;
    long connectTimeoutMs = 10'000;
    long totalTimeoutMs = 30'000;
    // A POST of `postBody` with this content type when set; a GET otherwise.
    std::optional<std::string> postBody;
    std::string contentType = "application/json";
};

struct HttpResult {
    bool ok = false;    // an answer with a 2xx status arrived whole
    int status = 0;     // the HTTP status; 0 when no answer arrived
    std::string body;   // the bytes of the answer (also kept for error pages)
    std::string error;  // why it is not ok; empty when ok

    std::string_view text() const { return body; }
    static HttpResult Failure(std::string error, int status = 0);
};

class HttpClient {
  public:
    using Done = std::function<void(HttpResult)>;
    virtual ~HttpClient() = default;

    // Starts a GET. `done` runs on the main thread in a later frame, never inside
    // this call, and not at all once `owner` has died.
    virtual void Get(HttpRequest request, Life owner, Done done) = 0;
};

class Http {
  public:
    static void Get(std::string url, const Object& owner, HttpClient::Done done);
    static void Get(HttpRequest request, const Object& owner, HttpClient::Done done);

    // The process's client (set by the app or a test), or nullptr: then a Get is
    // logged and dropped.
    static HttpClient* Current();
    static void SetCurrent(HttpClient* client);

    // Why a request must not be sent (not http or https, no host, blanks or
    // control characters, an absurd length, a zero cap); nullopt when it may.
    static std::optional<std::string> Refusal(const HttpRequest& request);
};

}  // namespace engine
