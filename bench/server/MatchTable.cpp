/*
 * Turns the figures of finished match runs into text for the terminal. DescribeRun writes a short
 * paragraph about one run, and CompareRuns lays several runs side by side, one column per run in
 * the order given. Both only read the MatchRun values and keep no state between calls. They share
 * the helpers for the instance count and the stroke rate, so a run reads the same in the paragraph
 * and in the table.
 */
#include "MatchTable.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace bench {

namespace {

// `format` must hold exactly one conversion for a double, such as "%.1f". Text beyond 63
// characters is cut off.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Instances(int n) {
    return std::to_string(n) + (n == 1 ? " instance" : " instances");
}

// Each completed stroke leaves one latency sample, so the sample count is the stroke count: 25000
// samples over 10 s give 2500. A run without measured time yields 0 instead of a division by zero.
double StrokesPerSecond(const MatchRun& run) {
    return run.seconds > 0 ? static_cast<double>(run.stats.samples) / run.seconds : 0;
}

// Known from the setup, not counted: a stroke between phones on different
// instances cannot reach the other phone but over Redis.
std::string CrossedRedis(const MatchRun& run) {
    if (!run.acrossInstances) return "none (one instance)";
    return "all " + std::to_string(run.stats.samples) + " (100%)";
}

}  // namespace

std::string DescribeRun(const MatchRun& run) {
    char text[1024];
    // The arguments must follow the order and types of the conversions, with %zu for the sample
    // count. snprintf cuts a text that outgrows the buffer.
    std::snprintf(
        text, sizeof text,
        "%s on %s: %d concurrent matches (%d phones), %d load threads, tt-server on %d "
        "threads per instance; %.1f s measured after %.1f s of sign-ups and pairing\n"
        "strokes relayed: %zu (%.0f/s); stroke -> other phone's CLR %s; messages received by "
        "the phones: %.0f/s",
        Instances(run.instances).c_str(), run.storage.c_str(), run.matches, 2 * run.matches,
        run.loadThreads, run.serverThreads, run.seconds, run.setupSeconds, run.stats.samples,
        StrokesPerSecond(run), Describe(run.stats).c_str(), run.messagesPerSecond);
    std::string out = text;
    if (run.acrossInstances)
        out += "\nthe two phones of every match were signed in on different instances, so all " +
               std::to_string(run.stats.samples) + " relayed strokes crossed Redis";
    return out;
}

std::string CompareRuns(const std::vector<MatchRun>& runs) {
    using Cell = std::function<std::string(const MatchRun&)>;
    // A row is a label and a function that renders its cell for one run. The first two rows have
    // empty labels and serve as the column headings.
    const std::vector<std::pair<std::string, Cell>> rows = {
        {"", [](const MatchRun& r) { return Instances(r.instances); }},
        {"", [](const MatchRun& r) { return r.storage; }},
        {"matches (phones)",
         [](const MatchRun& r) {
             return std::to_string(r.matches) + " (" + std::to_string(2 * r.matches) + ")";
         }},
        {"server threads per instance",
         [](const MatchRun& r) { return std::to_string(r.serverThreads); }},
        {"load threads", [](const MatchRun& r) { return std::to_string(r.loadThreads); }},
        {"sign-ups and pairing, seconds",
         [](const MatchRun& r) { return Format("%.1f", r.setupSeconds); }},
        {"seconds measured", [](const MatchRun& r) { return Format("%.1f", r.seconds); }},
        {"strokes relayed", [](const MatchRun& r) { return std::to_string(r.stats.samples); }},
        {"strokes per second",
         [](const MatchRun& r) { return Format("%.0f", StrokesPerSecond(r)); }},
        {"messages received per second",
         [](const MatchRun& r) { return Format("%.0f", r.messagesPerSecond); }},
        {"relay p50", [](const MatchRun& r) { return Format("%.3f ms", r.stats.p50Ms); }},
        {"relay p99", [](const MatchRun& r) { return Format("%.3f ms", r.stats.p99Ms); }},
        {"relay max", [](const MatchRun& r) { return Format("%.3f ms", r.stats.maxMs); }},
        {"strokes that crossed Redis", CrossedRedis},
    };
    // The first pass only measures: a one-instance column is at least 19 wide because of "none
    // (one instance)", so its "1 instance" heading gets at least 9 spaces of padding.
    size_t labelWidth = 0;
    std::vector<size_t> widths(runs.size(), 0);
    for (const auto& [label, cell] : rows) {
        labelWidth = std::max(labelWidth, label.size());
        for (size_t c = 0; c < runs.size(); ++c)
            widths[c] = std::max(widths[c], cell(runs[c]).size());
    }
    std::string out;
    for (const auto& [label, cell] : rows) {
        std::string line = label + std::string(labelWidth - label.size(), ' ');
        for (size_t c = 0; c < runs.size(); ++c) {
            // Rendered a second time, so a cell function must return the same text for the same
            // run: a longer one would make the unsigned padding below wrap around.
            std::string text = cell(runs[c]);
            line += "   " + text + std::string(widths[c] - text.size(), ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    out +=
        "relay: from a stroke sent until the other phone read its \"CLR\". The strokes that\n"
        "crossed Redis follow from the setup: with two instances the two phones of every match\n"
        "are on different instances.\n";
    return out;
}

}  // namespace bench
