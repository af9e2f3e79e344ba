/*
 * Reduces a run's samples to three figures and prints them on one line; Summarize works on its own
 * copy, because selecting a percentile reorders the samples.
 */
#include "LatencyStats.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace bench {

LatencyStats Summarize(std::vector<double> ms) {
    LatencyStats stats;
    stats.samples = ms.size();
    if (ms.empty()) return stats;
    // A run may hold millions of samples: each figure is selected, not sorted for.
    auto at = [&ms](double q) {
        // Adding 0.5 before truncating rounds to the nearest rank: for 200 samples, p99 gives 0.99
        // * 199 + 0.5 = 197.51, so index 197.
        auto rank = static_cast<std::size_t>(q * static_cast<double>(ms.size() - 1) + 0.5);
        auto nth =
            std::next(ms.begin(), static_cast<std::ptrdiff_t>(std::min(rank, ms.size() - 1)));
        std::nth_element(ms.begin(), nth, ms.end());
        return *nth;
    };
    stats.p50Ms = at(0.50);
    stats.p99Ms = at(0.99);
    stats.maxMs = *std::max_element(ms.begin(), ms.end());
    return stats;
}

std::string Describe(const LatencyStats& stats) {
    char text[96];
    std::snprintf(text, sizeof text, "p50 %.3f ms, p99 %.3f ms, max %.3f ms", stats.p50Ms,
                  stats.p99Ms, stats.maxMs);
    return text;
}

}  // namespace bench
