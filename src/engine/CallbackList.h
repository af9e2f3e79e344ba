#pragma once
// One phase's frame callbacks. Entries added while the list runs first run in
// a later frame (their first frame is stamped when they are added); entries
// are only erased between runs, so a callback may remove itself, its owner or
// others, or add new ones, while it runs.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Owners.h"

namespace engine {

template <class... Args>
class CallbackList {
  public:
    void Add(Life owner, std::function<void(Args...)> fn, std::int64_t firstFrame) {
        if (!fn) return;
        entries_.push_back(
            std::make_unique<Entry>(Entry{std::move(owner), std::move(fn), firstFrame, false}));
    }

    // Runs every live entry whose first frame has come, in the order added.
    void Run(std::int64_t frame, Args... args) {
        ++depth_;
        const std::size_t count = entries_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry& e = *entries_[i];
            if (e.removed || e.firstFrame > frame) continue;
            if (!Alive(e.owner)) {
                e.removed = true;
                continue;
            }
            SafeCall("A frame callback", e.fn, args...);
        }
        --depth_;
        Compact();
    }

    void Remove(const Life& owner) {
        for (auto& e : entries_)
            if (SameOwner(e->owner, owner)) e->removed = true;
        Compact();
    }

    void Clear() {
        for (auto& e : entries_) e->removed = true;
        Compact();
    }

    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Life owner;
        std::function<void(Args...)> fn;
        std::int64_t firstFrame;
        bool removed;
    };

    void Compact() {
        if (depth_ > 0) return;  // a callback of this list is still running
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
            return e->removed || !Alive(e->owner);
        });
    }

    std::vector<std::unique_ptr<Entry>> entries_;
    int depth_ = 0;
};

}  // namespace engine
