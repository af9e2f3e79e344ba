#pragma once
// An HTTP client for tests: answers come from a table of address -> result set
// up by the test and are delivered through `post` like real ones (so on the next
// delivery, never inside Get). Requests are recorded.

#include <map>
#include <string>
#include <vector>

#include "engine/services/Http.h"
#include "engine/services/MainThread.h"

namespace engine {

class FakeHttp : public HttpClient {
  public:
    explicit FakeHttp(PostFunction post = &PostToMainThread);

    void Respond(std::string url, HttpResult result);
    // A 200 answer with `body`.
    void RespondOk(std::string url, std::string body);
    void Forget(const std::string& url);

    void Get(HttpRequest request, Life owner, Done done) override;

    // Every address asked for, in order (refused ones too).
    const std::vector<std::string>& requests() const { return requests_; }

  private:
    PostFunction post_;
    std::map<std::string, HttpResult> answers_;
    std::vector<std::string> requests_;
};

}  // namespace engine
