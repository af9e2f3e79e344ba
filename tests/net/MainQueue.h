#pragma once
// Stands in for the frame loop in tests of code with a network thread: work
// posted from any thread waits here until the test thread runs it.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace nettest {

class MainQueue {
  public:
    void Post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(fn));
        ready_.notify_all();
    }

    std::function<void(std::function<void()>)> Poster() {
        return [this](std::function<void()> fn) { Post(std::move(fn)); };
    }

    // Runs posted work on this thread until `done` holds. `limit` is only a
    // safety net against a hang; tests never rely on its length.
    template <class Done>
    bool RunUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            std::function<void()> fn;
            {
                std::unique_lock lock(mutex_);
                if (!ready_.wait_until(lock, end, [this] { return !work_.empty(); })) return done();
                fn = std::move(work_.front());
                work_.pop_front();
            }
            fn();
        }
        return true;
    }

    // Runs what is already queued.
    void RunPending() {
        for (;;) {
            std::function<void()> fn;
            {
                std::lock_guard lock(mutex_);
                if (work_.empty()) return;
                fn = std::move(work_.front());
                work_.pop_front();
            }
            fn();
        }
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> work_;
};

}  // namespace nettest
