#pragma once
// What a subscriber or an instance's bus delivered from its own thread, kept
// for the test's thread to wait on. The waits' limits are safety nets, far
// above what a loaded machine needs.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace clustertest {

template <class Message>
class Inbox {
  public:
    void Add(Message message) {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
        changed_.notify_all();
    }
    // Counts the subscriptions made (and made again after a drop).
    std::function<void()> Subscribed() {
        return [this] {
            std::lock_guard lock(mutex_);
            ++subscriptions_;
            changed_.notify_all();
        };
    }
    bool WaitForMessages(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return messages_.size() >= count; });
    }
    bool WaitForSubscriptions(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return subscriptions_ >= count; });
    }
    std::vector<Message> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Message> messages_;
    int subscriptions_ = 0;
};

}  // namespace clustertest
