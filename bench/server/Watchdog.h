#pragma once
// Ends the whole process (status 1, a line on stderr) when a bench has not
// disarmed it in time: the benches' blocking reads have no time limit of their
// own, and a lost answer would otherwise hang the run.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace bench {

class Watchdog {
  public:
    Watchdog(std::chrono::seconds limit, std::string message);
    ~Watchdog();  // disarms
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Disarm();

  private:
    std::atomic<bool> disarmed_{false};
    std::thread thread_;
};

}  // namespace bench
