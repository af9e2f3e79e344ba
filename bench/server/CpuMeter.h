#pragma once
// What a bench reads about the machine while it loads a server: which cores a
// process or thread may run on, the CPU time a thread or a process has used,
// how busy the whole machine was, and a process's resident memory. Everything
// comes from the kernel (/proc, the thread CPU clocks), nothing is estimated.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {

// "0-5,8,10-11" -> {0,1,2,3,4,5,8,10,11}; empty on a malformed list.
std::vector<int> ParseCores(std::string_view list);
// {0,1,2,3,8} -> "0-3,8".
std::string DescribeCores(const std::vector<int>& cores);
// Binds the calling thread to `cores` (nothing when empty); false when refused.
bool PinThisThread(const std::vector<int>& cores);
// The cores the calling thread may run on now.
std::vector<int> CoresOfThisThread();

// CPU seconds a thread of this process has used (user + system).
double ThreadCpuSeconds(std::thread& thread);
// CPU seconds a process has used over all its threads; negative when unreadable.
double ProcessCpuSeconds(pid_t pid);
// The process's resident memory in bytes (VmRSS); 0 when unreadable.
long ResidentBytes(pid_t pid);

// The machine's busy and total CPU time over every core, in seconds, since boot.
struct MachineTimes {
    double busy = 0;
    double total = 0;
};
MachineTimes ReadMachineTimes();

}  // namespace bench
