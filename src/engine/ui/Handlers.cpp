/*
 * Keeps a table from names to functions, each tied to the Life of the object that registered it. A
 * call looks up the name, drops the entries whose owner has died and runs the newest one left. Run
 * stops exceptions and logs them, so one failing listener does not keep the next from being
 * called.
 */
#include "engine/ui/Handlers.h"

#include <exception>
#include <map>
#include <vector>

#include "engine/Log.h"

namespace engine::ui {
namespace {

struct Registration {
    Life owner;
    const void* ownerId = nullptr;
    Handlers::Handler handler;
};

// Built on first use, so registration does not depend on the order in which static objects are set
// up. std::less<> allows a lookup by string_view without making a string.
std::map<std::string, std::vector<Registration>, std::less<>>& table() {
    static std::map<std::string, std::vector<Registration>, std::less<>> t;
    return t;
}

// The handler to call, with dead registrations pruned.
const Registration* Live(std::string_view name) {
    auto it = table().find(name);
    if (it == table().end()) return nullptr;
    std::erase_if(it->second, [](const Registration& r) { return !Alive(r.owner); });
    if (it->second.empty()) {
        table().erase(it);
        return nullptr;
    }
    // New entries are appended, so the last one is the latest. The pointer leads into the vector
    // and holds only until the table changes.
    return &it->second.back();
}

bool Run(const Handlers::Handler& handler, std::string_view name, const std::string& arg) {
    try {
        handler(arg);
        return true;
    } catch (const std::exception& e) {
        log::Error("ui handler \"" + std::string(name) + "\" (\"" + arg +
                   "\") failed: " + e.what());
    } catch (...) {
        log::Error("ui handler \"" + std::string(name) + "\" (\"" + arg + "\") failed");
    }
    return false;
}

}  // namespace

void Handlers::Register(const Object& owner, std::string name, Handler handler) {
    if (name.empty() || !handler) {
        log::Warning("ui: a handler needs a name and a function; \"" + name + "\" ignored");
        return;
    }
    table()[std::move(name)].push_back({owner.life(), &owner, std::move(handler)});
}

void Handlers::Unregister(const Object& owner) {
    for (auto it = table().begin(); it != table().end();) {
        // Matched by address, not by life, so this also works while the owner is still alive.
        // Names left without entries are removed too.
        std::erase_if(it->second, [&](const Registration& r) { return r.ownerId == &owner; });
        it = it->second.empty() ? table().erase(it) : std::next(it);
    }
}

bool Handlers::Call(std::string_view name, const std::string& arg) {
    const Registration* r = Live(name);
    if (r == nullptr) {
        log::Warning("ui: no handler \"" + std::string(name) + "\" for \"" + arg + "\"");
        return false;
    }
    Handler handler = r->handler;  // the call may register or unregister handlers
    return Run(handler, name, arg);
}

bool Handlers::Has(std::string_view name) {
    return Live(name) != nullptr;
}

void Handlers::Notify(const Binding& binding, const std::vector<Listener>& listeners,
                      const std::string& arg) {
    // Copies: a handler may destroy the node that holds these.
    Binding b = binding;
    std::vector<Listener> hooks = listeners;
    if (!b.empty()) Call(b.handler, arg);
    for (const Listener& l : hooks) {
        // Checked just before each call, because an earlier handler may have destroyed this
        // listener's owner.
        if (Alive(l.owner) && l.fn) Run(l.fn, "listener", arg);
    }
}

void Handlers::Clear() {
    table().clear();
}

}  // namespace engine::ui
