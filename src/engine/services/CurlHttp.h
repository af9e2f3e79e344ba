#pragma once
// The desktop HTTP client: libcurl on one worker thread that takes requests in
// order from a queue. Completions go through `post` (the runtime's main-thread
// queue unless told otherwise). Destroying the client abandons queued requests
// and cuts the running one short; their completions are never delivered.
// Destroy it before the runtime.
//
// https:// is verified against the system's trusted roots plus, when one is
// named, an extra CA file (PEM). By default that is the deployment setting
// "socket_ca_file", so an address on the game server's own port (its web
// configuration) verifies as its wss:// does. The file is read for each
// request; one that cannot be read is reported and left out.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/services/Http.h"
#include "engine/services/MainThread.h"

namespace engine {

class CurlHttp : public HttpClient {
  public:
    explicit CurlHttp(PostFunction post = &PostToMainThread,
                      std::string extraCaFile = DefaultExtraCaFile());
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    void Get(HttpRequest request, Life owner, Done done) override;

    // Runs one request on the calling thread (the worker's body; also tests).
    HttpResult Fetch(const HttpRequest& request) const;

    // The setting "socket_ca_file" ("" when unset).
    static std::string DefaultExtraCaFile();
    const std::string& extraCaFile() const { return extraCaFile_; }

  private:
    struct Job {
        HttpRequest request;
        Life owner;
        Done done;
    };

    void Work();
    void Deliver(Life owner, Done done, HttpResult result);
    // The system's roots followed by the extra CA file; "" when there is no
    // extra file (curl's own roots are used then). Put together once, on the
    // first request that can read the file (it may appear after the game starts).
    std::string TrustedCertificates() const;

    PostFunction post_;
    std::string extraCaFile_;
    std::string systemRoots_;  // the system's CA bundle, read once when an extra file is named
    mutable std::mutex trustedMutex_;
    mutable std::string trusted_;  // systemRoots_ and the extra file, once read
    mutable bool warnedUnreadable_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::atomic<bool> stopping_{false};
    std::thread worker_;
};

}  // namespace engine
