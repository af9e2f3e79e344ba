/*
 * Runs delayed tasks one at a time on a background thread: After posts the request to a
 * boost::asio loop, whose thread builds the timer and runs the task when it expires.
 */
#include "server/MatchTimers.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>

#include "engine/Log.h"

namespace server {
namespace {

namespace net = boost::asio;

class SteadyMatchTimers : public MatchTimers {
  public:
    SteadyMatchTimers() : work_(net::make_work_guard(io_)), thread_([this] { Run(); }) {}
    ~SteadyMatchTimers() override {
        work_.reset();
        io_.stop();
        thread_.join();
    }

    void After(std::chrono::milliseconds delay, Task task) override {
        // The timer is made on the timers' thread: callers come from any thread.
        net::post(io_, [this, delay, task = std::move(task)]() mutable {
            auto timer = std::make_shared<net::steady_timer>(io_, delay);
            // The handler holds its own timer: without that pointer the timer would be destroyed
            // at once and its wait cancelled, and the task would not run.
            timer->async_wait([timer, task = std::move(task)](const boost::system::error_code& ec) {
                if (!ec) task();
            });
        });
    }

  private:
    void Run() {
        for (;;) {
            try {
                io_.run();
                return;
            } catch (const std::exception& e) {
                // One match's fault must not stop every other match's clock.
                engine::log::Error(std::string("match timers: a task failed: ") + e.what());
            }
        }
    }

    // Declared before the guard and the thread, which use it as soon as they are built.
    net::io_context io_;
    net::executor_work_guard<net::io_context::executor_type> work_;
    std::thread thread_;
};

}  // namespace

std::unique_ptr<MatchTimers> MakeSteadyMatchTimers() {
    return std::make_unique<SteadyMatchTimers>();
}

}  // namespace server
