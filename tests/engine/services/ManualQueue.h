#pragma once
// Stands in for the runtime's main-thread queue: services post to it from any
// thread; the test thread runs what arrived.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/services/MainThread.h"

namespace testing_support {

class ManualQueue {
  public:
    engine::PostFunction poster() {
        return [this](std::function<void()> fn) {
            {
                std::lock_guard lock(mutex_);
                work_.push_back(std::move(fn));
            }
            arrived_.notify_all();
        };
    }

    // Runs everything queued so far on the calling thread; returns how much ran.
    int RunAll() {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(work_);
        }
        for (auto& fn : batch) fn();
        return static_cast<int>(batch.size());
    }

    // Blocks until something is queued (a worker thread finished). The limit only
    // keeps a broken test from hanging the run; nothing is asserted on time.
    bool WaitForWork() {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(60), [this] { return !work_.empty(); });
    }

    size_t pending() {
        std::lock_guard lock(mutex_);
        return work_.size();
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::function<void()>> work_;
};

}  // namespace testing_support
