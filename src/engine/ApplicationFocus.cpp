/*
 * Keeps one process-wide record of the background state and its subscribers, and passes each
 * change on to them. Report stores the new state before it calls anyone, so a subscriber that asks
 * paused() gets the new value.
 */
#include "engine/ApplicationFocus.h"

#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

struct Subscriber {
    Life owner;
    std::function<void(bool)> fn;
};

struct State {
    bool reported = false;  // nothing reported yet
    bool paused = false;
    std::vector<Subscriber> subscribers;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void ApplicationFocus::Report(bool paused) {
    State& s = state();
    // The reported flag lets a first report of false through, although paused already starts as
    // false.
    if (s.reported && s.paused == paused) return;
    s.reported = true;
    s.paused = paused;
    // A subscriber may subscribe or destroy others while it runs: call a snapshot.
    std::erase_if(s.subscribers, [](const Subscriber& sub) { return !Alive(sub.owner); });
    std::vector<Subscriber> now = s.subscribers;
    for (const Subscriber& sub : now) {
        // Checked again here because an earlier subscriber in this loop may have destroyed this
        // owner.
        if (!Alive(sub.owner)) continue;
        try {
            sub.fn(paused);
        } catch (const std::exception& e) {
            log::Error(std::string("application focus: a subscriber failed: ") + e.what());
        }
    }
}

bool ApplicationFocus::paused() {
    return state().paused;
}

void ApplicationFocus::Subscribe(const Object& owner, std::function<void(bool)> fn) {
    if (fn) state().subscribers.push_back({owner.life(), std::move(fn)});
}

void ApplicationFocus::Reset() {
    state() = State{};
}

}  // namespace engine
