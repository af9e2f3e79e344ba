/*
 * Stands in for the network in tests: Get records the address, picks a result and hands it to
 * `post_` in a closure. The checks run in order, first Http::Refusal, then the table, then the
 * size cap, so a refused address fails even when an answer is set up for it.
 */
#include "engine/services/FakeHttp.h"

namespace engine {

FakeHttp::FakeHttp(PostFunction post) : post_(std::move(post)) {}

void FakeHttp::Respond(std::string url, HttpResult result) {
    answers_[std::move(url)] = std::move(result);
}

void FakeHttp::RespondOk(std::string url, std::string body) {
    HttpResult result;
    result.ok = true;
    result.status = 200;
    result.body = std::move(body);
    Respond(std::move(url), std::move(result));
}

void FakeHttp::Forget(const std::string& url) {
    answers_.erase(url);
}

void FakeHttp::Get(HttpRequest request, Life owner, Done done) {
    requests_.push_back(request.url);
    HttpResult result;
    if (auto refusal = Http::Refusal(request)) {
        result = HttpResult::Failure(*refusal);
    } else if (auto it = answers_.find(request.url); it == answers_.end()) {
        result =
            HttpResult::Failure("could not connect (no answer set up for " + request.url + ")");
    } else if (it->second.body.size() > request.maxBytes) {
        result = HttpResult::Failure(
            "the answer is larger than " + std::to_string(request.maxBytes) + " bytes",
            it->second.status);
    } else {
        result = it->second;
    }
    // The closure owns a copy of the result, so a later Respond or Forget cannot change it. The
    // owner is tested when the closure runs, since it may die before then.
    post_([owner = std::move(owner), done = std::move(done), result = std::move(result)]() {
        if (Alive(owner) && done) done(result);
    });
}

}  // namespace engine
