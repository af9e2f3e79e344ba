/*
 * A background thread polls the disarm flag every 50 ms until the deadline. Destruction disarms
 * too, and may follow an explicit Disarm.
 */
#include "Watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace bench {

Watchdog::Watchdog(std::chrono::seconds limit, std::string message) {
    thread_ = std::thread([this, limit, message = std::move(message)] {
        auto end = std::chrono::steady_clock::now() + limit;
        while (!disarmed_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!disarmed_) {
            std::fprintf(stderr, "%s\n", message.c_str());
            // _Exit skips destructors and exit handlers, which could otherwise wait on the hung
            // threads.
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog() {
    Disarm();
}

void Watchdog::Disarm() {
    disarmed_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace bench
