/*
 * A background thread polls the watched children every 50 ms until Disarm() is called, the time
 * limit passes or a child ends by itself. In the last two cases GiveUp() records the reason, kills
 * the children and waits on the same condition variable for the run to call Disarm(). The mutex
 * guards the child list, the reason and the flag while that thread runs.
 */
#include "RunGuard.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

// Long enough for a run to stop its servers and databases in order.
constexpr std::chrono::seconds kGrace{60};

std::string Obituary(const std::string& name, const std::string& how, const ServerProcess& child) {
    return name + " ended during the run (" + how + "); its last lines:\n" + child.LastLines(10);
}

}  // namespace

RunGuard::RunGuard(std::string program, std::chrono::seconds limit) : program_(std::move(program)) {
    thread_ = std::thread([this, limit] { Run(limit); });
}

RunGuard::~RunGuard() {
    Disarm();
}

void RunGuard::Watch(ServerProcess& child, std::string name) {
    std::lock_guard<std::mutex> lock(mutex_);
    watched_.push_back({&child, std::move(name)});
}

// The flag changes under the lock so that the guard thread cannot miss the wake-up. The lock is
// released before the join, because the thread needs it to return from its wait. A second call
// finds nothing to join.
void RunGuard::Disarm() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        disarmed_ = true;
        changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
}

std::string RunGuard::reason() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reason_;
}

// Reads the child list without the lock, so the guard thread must already be joined. Children must
// not have been stopped yet either, since Ended() reports nothing once Stop() has begun.
bool RunGuard::ReportEndedChild() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    do {
        for (const Watched& w : watched_) {
            if (std::optional<std::string> how = w.child->Ended()) {
                std::fprintf(stderr, "%s: %s\n", program_.c_str(),
                             Obituary(w.name, *how, *w.child).c_str());
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void RunGuard::Run(std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(mutex_);
    while (!disarmed_) {
        if (std::chrono::steady_clock::now() >= end) {
            // GiveUp() takes this mutex itself, and it is not recursive.
            lock.unlock();
            GiveUp("no end in sight after " + std::to_string(limit.count()) + " s, giving up");
            return;
        }
        for (const Watched& w : watched_) {
            if (std::optional<std::string> how = w.child->Ended()) {
                std::string why = Obituary(w.name, *how, *w.child);
                lock.unlock();
                GiveUp(std::move(why));
                return;
            }
        }
        changed_.wait_for(lock, std::chrono::milliseconds(50));
    }
}

void RunGuard::GiveUp(std::string why) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Disarm() may have slipped in while the mutex was free; the run is then over and its children
    // are left alone.
    if (disarmed_) return;
    reason_ = why;
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), why.c_str());
    for (const Watched& w : watched_) w.child->Kill();
    // Waiting releases the mutex, which lets Disarm() in.
    if (!changed_.wait_for(lock, kGrace, [this] { return disarmed_; })) {
        std::fprintf(stderr, "%s: the run did not end after its servers were killed\n",
                     program_.c_str());
        std::_Exit(1);
    }
}

}  // namespace bench
