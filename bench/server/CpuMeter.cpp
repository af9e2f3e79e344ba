/*
 * Reads CPU and memory figures from Linux and converts core lists between text and CPU sets. The
 * CPU readings are running totals: a caller takes two and divides their difference by the elapsed
 * time to get cores in use. Figures from /proc come in clock ticks and go through Ticks, while
 * thread clocks already give seconds and nanoseconds.
 */
#include "CpuMeter.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// Accepts a whole number from 0 to CPU_SETSIZE - 1 and nothing after it, which keeps CPU_SET
// inside the bounds of cpu_set_t.
bool ReadInt(std::string_view text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 0 &&
           out < CPU_SETSIZE;
}

double Ticks() {
    static const double perSecond = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return perSecond;
}

}  // namespace

std::vector<int> ParseCores(std::string_view list) {
    std::vector<int> cores;
    while (!list.empty()) {
        size_t comma = list.find(',');
        // Each pass cuts off one part: "0-2,5" gives "0-2", which adds 0, 1 and 2, then "5", where
        // `to` stays equal to `from`.
        std::string_view part = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
        size_t dash = part.find('-');
        int from = 0, to = 0;
        if (!ReadInt(part.substr(0, dash), from)) return {};
        to = from;
        if (dash != std::string_view::npos && !ReadInt(part.substr(dash + 1), to)) return {};
        if (to < from) return {};
        for (int c = from; c <= to; ++c) cores.push_back(c);
    }
    return cores;
}

std::string DescribeCores(const std::vector<int>& cores) {
    std::string text;
    for (size_t i = 0; i < cores.size();) {
        // j runs to the end of a series of consecutive cores: {0,1,2,8} gives j = 2 and "0-2",
        // then starts again at index 3 for ",8".
        size_t j = i;
        while (j + 1 < cores.size() && cores[j + 1] == cores[j] + 1) ++j;
        if (!text.empty()) text += ',';
        text += std::to_string(cores[i]);
        if (j > i) text += '-' + std::to_string(cores[j]);
        i = j + 1;
    }
    // An empty list reads "any" because PinThisThread leaves the thread unbound for it.
    return text.empty() ? "any" : text;
}

bool PinThisThread(const std::vector<int>& cores) {
    if (cores.empty()) return true;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int c : cores) CPU_SET(c, &set);
    return ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set) == 0;
}

std::vector<int> CoresOfThisThread() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (::pthread_getaffinity_np(::pthread_self(), sizeof set, &set) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    return cores;
}

double ThreadCpuSeconds(std::thread& thread) {
    clockid_t clock;
    timespec at{};
    // The thread must not have been joined yet, since its native handle is needed.
    if (::pthread_getcpuclockid(thread.native_handle(), &clock) != 0 ||
        ::clock_gettime(clock, &at) != 0)
        return 0;
    return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) / 1e9;
}

double ProcessCpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields are counted after its ')'.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the ')' and the space after it, so the first word read is field 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    // State is field 3; utime and stime are fields 14 and 15.
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stod(field);
        if (n == 15) stime = std::stod(field);
    }
    // At 100 ticks a second, utime 250 and stime 50 make 3 seconds.
    return (utime + stime) / Ticks();
}

long ResidentBytes(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        long kb = 0;
        // The space in the format also matches the tab the kernel writes after the colon.
        if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) return kb * 1024;
    }
    return 0;
}

MachineTimes ReadMachineTimes() {
    std::ifstream in("/proc/stat");
    std::string cpu;
    double user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    in >> cpu >> user >> nice >> system >> idle >> iowait >> irq >> softirq >> steal;
    MachineTimes times;
    // The guest columns that follow steal are not read: the kernel already includes them in user
    // and nice. Waiting for I/O counts as idle.
    times.busy = (user + nice + system + irq + softirq + steal) / Ticks();
    times.total = times.busy + (idle + iowait) / Ticks();
    return times;
}

}  // namespace bench
