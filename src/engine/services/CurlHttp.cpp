/*
 * Runs HTTP requests one at a time on a worker thread and posts each outcome back through the
 * function given at construction. Get queues a job, Work takes it and calls Fetch, and Deliver
 * posts the result. The mutex guards the queue, while the stop flag is also read during a transfer
 * so that destruction can cut it short. An optional extra CA file is joined to the system's roots.
 */
#include "engine/services/CurlHttp.h"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/Log.h"
#include "engine/services/Printable.h"
#include "engine/services/Settings.h"

namespace engine {
namespace {

std::string Method(const HttpRequest& request) {
    return request.postBody ? "POST " : "GET ";
}

// curl's global setup must run once before other curl calls, however many clients are constructed.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

// Returning fewer bytes than curl offered makes it abort. The test precedes the append, so the
// body never exceeds the limit: with a limit of 100 and 90 held, 10 more bytes fit but 20 end the
// transfer.
size_t OnBytes(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (transfer->body.size() + n > transfer->maxBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer
    }
    transfer->body.append(data, n);
    return n;
}

// A nonzero return aborts the transfer, so the destructor's join need not wait for the request's
// timeout.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->stopping && transfer->stopping->load() ? 1 : 0;
}

// An empty file counts as read and gives an empty string, so callers that need content must test
// for it.
bool ReadWhole(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    out = bytes.str();
    return !in.bad();
}

// The CA bundle curl would use by itself; "" when it has none or cannot read it.
std::string SystemRoots() {
    CURL* curl = curl_easy_init();
    if (!curl) return {};
    char* path = nullptr;
    std::string roots;
    if (curl_easy_getinfo(curl, CURLINFO_CAINFO, &path) == CURLE_OK && path) {
        if (!ReadWhole(path, roots)) roots.clear();
    }
    curl_easy_cleanup(curl);
    return roots;
}

std::string TooLarge(std::size_t maxBytes) {
    return "the answer is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

CurlHttp::CurlHttp(PostFunction post, std::string extraCaFile)
    : post_(std::move(post)), extraCaFile_(std::move(extraCaFile)) {
    InitCurlOnce();
    // Read before the worker starts, so the thread sees finished roots and needs no lock for them.
    if (!extraCaFile_.empty()) systemRoots_ = SystemRoots();
    worker_ = std::thread([this] { Work(); });
}

CurlHttp::~CurlHttp() {
    {
        // The flag changes under the mutex so the worker cannot miss the wake-up between testing
        // its condition and sleeping. Queued jobs are dropped without their callbacks. The lock is
        // released before the join because the worker needs it to leave its wait.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

std::string CurlHttp::DefaultExtraCaFile() {
    return Settings::GetString("socket_ca_file");
}

// Success is cached for later requests. Failure is not, so the file is tried again on the next
// request, though the warning appears only once.
std::string CurlHttp::TrustedCertificates() const {
    if (extraCaFile_.empty()) return {};
    std::lock_guard lock(trustedMutex_);
    if (!trusted_.empty()) return trusted_;
    std::string extra;
    if (!ReadWhole(extraCaFile_, extra) || extra.empty()) {
        if (!warnedUnreadable_)
            log::Warning("HTTP: cannot read the extra CA file " + Printable(extraCaFile_) +
                         "; only the system's roots are trusted");
        warnedUnreadable_ = true;
        return {};
    }
    // The system's roots are included because this bundle replaces curl's default one; the extra
    // file alone would make ordinary sites fail verification.
    trusted_ = systemRoots_ + "\n" + extra;
    return trusted_;
}

void CurlHttp::Get(HttpRequest request, Life owner, Done done) {
    if (auto refusal = Http::Refusal(request)) {
        log::Warning("HTTP: " + Method(request) + Printable(request.url) + " " + *refusal);
        // A refusal takes the same posted route as a finished transfer, so callers handle both in
        // one place.
        Deliver(std::move(owner), std::move(done), HttpResult::Failure(*refusal));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(request), std::move(owner), std::move(done)});
    }
    wake_.notify_one();
}

// The lock covers only taking a job, so Get can queue more while a transfer runs.
void CurlHttp::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (!Alive(job.owner)) continue;  // nobody is waiting for it any more
        HttpResult result = Fetch(job.request);
        // A transfer cut short by shutdown is neither logged as a failure nor delivered.
        if (stopping_) return;
        if (!result.ok)
            log::Warning("HTTP: " + Method(job.request) + Printable(job.request.url) +
                         " failed: " + result.error);
        Deliver(std::move(job.owner), std::move(job.done), std::move(result));
    }
}

void CurlHttp::Deliver(Life owner, Done done, HttpResult result) {
    // The owner is tested when the posted function runs, since it may die after the transfer ends.
    post_([owner = std::move(owner), done = std::move(done), result = std::move(result)]() {
        if (Alive(owner) && done) done(result);
    });
}

HttpResult CurlHttp::Fetch(const HttpRequest& request) const {
    if (auto refusal = Http::Refusal(request)) return HttpResult::Failure(*refusal);
    CURL* curl = curl_easy_init();
    if (!curl) return HttpResult::Failure("cannot start a transfer");

    Transfer transfer;
    transfer.maxBytes = request.maxBytes;
    transfer.stopping = &stopping_;
    char errors[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets have their own protocol setting, so a redirect cannot lead to another
    // scheme such as file.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, request.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
    // Keeps curl from using signals for timeouts, which is unsuitable off the main thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "TableTennis");
    // Lets curl stop early when the server declares too large a size; OnBytes enforces the limit
    // on the bytes that actually arrive.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBytes);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default, and without them OnProgress would never see the stop
    // flag.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    // Kept alive until the transfer ends (curl does not copy it).
    curl_slist* headers = nullptr;
    if (request.postBody) {
        // Not followed through redirects: a POST goes where it was sent.
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.postBody->c_str());
        // The explicit size lets a body contain zero bytes. curl does not copy the body, so the
        // request must outlive the transfer.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.postBody->size()));
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const std::string trusted = TrustedCertificates();
    // With NOCOPY curl reads straight from this string, so it must stay unchanged until the
    // transfer ends.
    curl_blob roots{const_cast<char*>(trusted.data()), trusted.size(), CURL_BLOB_NOCOPY};
    if (!trusted.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    // Tested before the general error because an abort from OnBytes would otherwise surface as a
    // write error that hides the real cause.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return HttpResult::Failure(TooLarge(request.maxBytes), static_cast<int>(status));
    }
    if (code != CURLE_OK) {
        // curl may leave the buffer empty, in which case the code's generic text is used.
        std::string why = errors[0] ? std::string(errors) : curl_easy_strerror(code);
        return HttpResult::Failure(why, static_cast<int>(status));
    }
    HttpResult result;
    result.status = static_cast<int>(status);
    result.body = std::move(transfer.body);
    // Only 2xx counts as success. A 404 keeps its status and body but carries an error, as does a
    // 302 answer to a POST, whose redirect is not followed.
    result.ok = status >= 200 && status < 300;
    if (!result.ok) result.error = "HTTP status " + std::to_string(status);
    return result;
}

}  // namespace engine
