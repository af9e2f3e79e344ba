/*
 * Holds timed calls as separately allocated entries and runs those whose time has come. Cancelling
 * an entry, firing a one-shot or losing the owner only makes it no longer pending; Compact does
 * the erasing. RunDue first gathers raw pointers to the due entries, then calls them, and while it
 * runs depth_ stops Compact from freeing anything, so callbacks may add, cancel or clear.
 */
#include "engine/InvocationList.h"

#include <algorithm>
#include <cmath>

#include "engine/Owners.h"

namespace engine {
namespace {

// Due times are met within this margin, so that 30 frames of 1/60 s meet a
// 0.5 s delay despite float rounding of the frame times.
constexpr double kDueMargin = 1e-6;

}  // namespace

void InvocationList::Add(Life owner, std::string name, double due, double period, TimeKind kind,
                         std::function<void()> fn, std::int64_t firstFrame) {
    if (!fn) return;
    auto entry = std::make_unique<Entry>();
    entry->owner = std::move(owner);
    entry->name = std::move(name);
    entry->due = due;
    entry->period = period;
    entry->kind = kind;
    entry->fn = std::move(fn);
    entry->firstFrame = firstFrame;
    entry->order = nextOrder_++;
    entries_.push_back(std::move(entry));
}

void InvocationList::Cancel(const Life& owner, std::string_view name) {
    for (auto& e : entries_)
        if (SameOwner(e->owner, owner) && e->name == name) e->done = true;
    Compact();
}

void InvocationList::Cancel(const Life& owner) {
    for (auto& e : entries_)
        if (SameOwner(e->owner, owner)) e->done = true;
    Compact();
}

bool InvocationList::IsInvoking(const Life& owner, std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
        return Pending(*e) && SameOwner(e->owner, owner) && e->name == name;
    });
}

bool InvocationList::IsInvoking(const Life& owner) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const std::unique_ptr<Entry>& e) {
        return Pending(*e) && SameOwner(e->owner, owner);
    });
}

void InvocationList::RunDue(double gameNow, double realNow, std::int64_t frame) {
    // A callback that gets back in here returns at once; a nested pass would clear due_ while the
    // outer loop is walking it.
    if (depth_ > 0) return;
    ++depth_;
    due_.clear();
    for (auto& e : entries_) {
        if (!Pending(*e) || e->firstFrame > frame) continue;
        const double now = e->kind == TimeKind::Game ? gameNow : realNow;
        if (now + kDueMargin >= e->due) due_.push_back(e.get());
    }
    std::sort(due_.begin(), due_.end(), [](const Entry* a, const Entry* b) {
        return a->due != b->due ? a->due < b->due : a->order < b->order;
    });
    // Entries added by a callback are not in due_, so even one that is due at once waits for a
    // later pass.
    for (Entry* e : due_) {
        if (!Pending(*e)) continue;  // cancelled by an earlier call of this frame
        if (e->period > 0) {
            const double now = e->kind == TimeKind::Game ? gameNow : realNow;
            // With due 1.0, period 0.5 and now 2.2, two periods were missed, so due moves by three
            // to 2.5: one call, and the original rhythm is kept.
            const double missed = std::floor((now + kDueMargin - e->due) / e->period);
            e->due += (missed + 1) * e->period;
        } else {
            e->done = true;
        }
        SafeCall("A timed invocation", e->fn);
    }
    due_.clear();
    --depth_;
    Compact();
}

void InvocationList::Clear() {
    for (auto& e : entries_) e->done = true;
    Compact();
}

void InvocationList::Compact() {
    if (depth_ > 0) return;
    std::erase_if(entries_, [this](const std::unique_ptr<Entry>& e) { return !Pending(*e); });
}

}  // namespace engine
