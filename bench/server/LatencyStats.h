#pragma once
// The latency figures the server benches print of a run: the median, the 99th
// percentile and the largest sample. Each percentile is a sample itself, the
// one at rank round(q * (n - 1)) in ascending order.

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct LatencyStats {
    std::size_t samples = 0;
    double p50Ms = 0;
    double p99Ms = 0;
    double maxMs = 0;
};

// The figures of samples in milliseconds; all zero when there are none.
LatencyStats Summarize(std::vector<double> ms);

// "p50 0.149 ms, p99 0.293 ms, max 0.763 ms"
std::string Describe(const LatencyStats& stats);

}  // namespace bench
