#pragma once
// The desktop HTTP client: libcurl on one worker thread that takes requests in
// order from a queue. Completions go through `post` (the runtime's main-thread
// queue unless told otherwise). Destroying the client abandons queued requests
// and cuts the running one short; their completions are never delivered.
// Destroy it before the runtime.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/services/Http.h"
#include "engine/services/MainThread.h"

namespace engine {

class CurlHttp : public HttpClient {
  public:
    explicit CurlHttp(PostFunction post = &PostToMainThread);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void Get(HttpRequest request, Life owner, Done done) override;

    // Runs one request on the calling thread (the worker's body; also tests).
    HttpResult Fetch(const HttpRequest& request) const;

  private:
    struct Job {
        HttpRequest request;
        Life owner;
        Done done;
    };

    void Work();
    void Deliver(Life owner, Done done, HttpResult result);

    PostFunction post_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace engine
