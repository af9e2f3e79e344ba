#pragma once
// What tt-match-bench measured in one run, and how it is told: a paragraph per
// run, and the runs of a comparison side by side in a table.

#include <string>
#include <vector>

#include "LatencyStats.h"

namespace bench {

struct MatchRun {
    int instances = 1;
    std::string storage;  // "SQLite", "PostgreSQL", "PostgreSQL + Redis"
    int matches = 0;
    int serverThreads = 0;  // per instance
    int loadThreads = 0;
    // The two phones of every match were on different instances, so every
    // relayed stroke went from one instance to the other over Redis.
    bool acrossInstances = false;
    double setupSeconds = 0;  // sign-ups and pairing, not measured
    double seconds = 0;       // measured
    LatencyStats stats;       // one sample per relayed stroke
    double messagesPerSecond = 0;
};

// "1 instance on SQLite: 1000 concurrent matches (2000 phones), ..." with the
// strokes per second, the latency figures and, across instances, how many
// strokes crossed Redis.
std::string DescribeRun(const MatchRun& run);

// The runs as columns, one figure a row.
std::string CompareRuns(const std::vector<MatchRun>& runs);

}  // namespace bench
