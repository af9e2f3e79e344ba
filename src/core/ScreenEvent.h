#pragma once
// One event of the screen event bus: a list of subscribers, each bound to its
// owner's lifetime. Raising calls the subscribers in subscription order.
//
// A destroyed owner is never called. A handler may subscribe, unsubscribe or
// raise again from inside its call: the raise works on a snapshot of the list
// taken when it starts, skipping every subscriber removed in the meantime;
// subscribers added during a raise are first called by the next raise. The
// arguments are copied once before the first handler runs, so a handler that
// changes the variable they came from does not change what later ones see.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/Object.h"

// Identifies one subscription, for unsubscribing it alone.
using SubscriptionId = std::uint64_t;

template <class... Args>
class ScreenEvent {
  public:
    using Handler = std::function<void(const Args&...)>;

    SubscriptionId Subscribe(const engine::Object& owner, Handler handler) {
        Prune();
        auto entry = std::make_shared<Entry>();
        entry->id = ++lastId_;
        entry->owner = owner.life();
        entry->handler = std::move(handler);
        entries_.push_back(std::move(entry));
        return lastId_;
    }

    void Unsubscribe(SubscriptionId id) {
        RemoveIf([id](const Entry& e) { return e.id == id; });
    }

    // Every subscription of this owner.
    void Unsubscribe(const engine::Object& owner) {
        engine::Life life = owner.life();
        RemoveIf([&life](const Entry& e) {
            return !e.owner.owner_before(life) && !life.owner_before(e.owner);
        });
    }

    void Raise(const Args&... args) {
        if (entries_.empty()) return;
        std::tuple<Args...> copied(args...);
        std::vector<std::shared_ptr<Entry>> snapshot = entries_;
        for (const auto& entry : snapshot) {
            if (entry->removed || !engine::Alive(entry->owner) || !entry->handler) continue;
            // Hold the handler while it runs: it may unsubscribe itself.
            Handler handler = entry->handler;
            std::apply(handler, copied);
        }
        Prune();
    }

    // Subscribers whose owner still lives.
    size_t Count() const {
        return static_cast<size_t>(
            std::count_if(entries_.begin(), entries_.end(),
                          [](const auto& e) { return !e->removed && engine::Alive(e->owner); }));
    }

    void Clear() {
        for (auto& entry : entries_) entry->removed = true;
        entries_.clear();
    }

  private:
    struct Entry {
        SubscriptionId id = 0;
        engine::Life owner;
        Handler handler;
        bool removed = false;
    };

    template <class Predicate>
    void RemoveIf(Predicate matches) {
        for (auto& entry : entries_)
            if (matches(*entry)) entry->removed = true;
        Prune();
    }

    void Prune() {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            return e->removed || !engine::Alive(e->owner);
        });
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    SubscriptionId lastId_ = 0;
};
