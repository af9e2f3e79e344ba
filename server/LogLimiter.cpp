/*
 * Counts written and held-back lines separately for each kind, creating a kind's entry on its
 * first line.
 */
#include "server/LogLimiter.h"

namespace server {

std::optional<std::string> LogLimiter::Admit(std::string_view kind, std::string line, int budget,
                                             protocol::TimePoint now) {
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(kind), Kind{now, 0, 0}).first;
    Kind& k = it->second;
    // A window opens with a line, not on a fixed grid, and the held count outlives it. With a
    // budget of 5, eight lines give 5 written and 3 held; the next window's first line reports the
    // 3.
    if (now - k.windowStart >= kWindow) {
        k.windowStart = now;
        k.written = 0;
    }
    if (k.written >= budget) {
        ++k.held;
        return std::nullopt;
    }
    ++k.written;
    if (k.held > 0) {
        line += " (" + std::to_string(k.held) + " more like this not logged)";
        k.held = 0;
    }
    return line;
}

std::string LogLimiter::Unreported() const {
    std::string out;
    for (const auto& [kind, k] : kinds_) {
        if (k.held == 0) continue;
        out += (out.empty() ? "" : ", ") + std::to_string(k.held) + " " + kind;
    }
    return out.empty() ? out : "lines not logged: " + out;
}

}  // namespace server
