#pragma once
// Small helpers the runtime's schedulers share: telling owners apart, and
// running game callbacks so that one that throws is logged and the frame goes
// on.

#include <exception>
#include <string>
#include <utility>

#include "engine/Log.h"
#include "engine/Object.h"

namespace engine {

// Two lives belong to the same owner. Compares the control blocks, so it stays
// right after the owner died and its address was reused by a new object.
inline bool SameOwner(const Life& a, const Life& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// Calls fn(args...); an exception is logged with `what` and swallowed. Returns
// false when fn threw.
template <class Fn, class... Args>
bool SafeCall(const char* what, Fn& fn, Args&&... args) {
    try {
        fn(std::forward<Args>(args)...);
        return true;
    } catch (const std::exception& e) {
        log::Error(std::string(what) + " threw: " + e.what());
    } catch (...) {
        log::Error(std::string(what) + " threw an unknown exception");
    }
    return false;
}

}  // namespace engine
