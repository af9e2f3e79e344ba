#pragma once
// Timed invocations of the frame loop: one-shot or repeating calls, named per
// owner, due on game or real time. Runs in phase 4, before the routines.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Runtime.h"

namespace engine {

class InvocationList {
  public:
    // `due` is an absolute time of the chosen kind; period <= 0 means once.
    void Add(Life owner, std::string name, double due, double period, TimeKind kind,
             std::function<void()> fn, std::int64_t firstFrame);
    void Cancel(const Life& owner, std::string_view name);
    void Cancel(const Life& owner);
    bool IsInvoking(const Life& owner, std::string_view name) const;
    bool IsInvoking(const Life& owner) const;

    // Calls every invocation that is due, earliest due time first (ties in the
    // order they were made). A repeating call is rescheduled before it runs,
    // so it may cancel itself; periods missed by a long frame are skipped.
    void RunDue(double gameNow, double realNow, std::int64_t frame);

    void Clear();
    std::size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        Life owner;
        std::string name;
        double due;
        double period;
        TimeKind kind;
        std::function<void()> fn;
        std::int64_t firstFrame;
        std::uint64_t order;
        bool done = false;
    };

    bool Pending(const Entry& e) const { return !e.done && Alive(e.owner); }
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::vector<Entry*> due_;  // scratch list of one RunDue
    std::uint64_t nextOrder_ = 0;
    int depth_ = 0;
};

}  // namespace engine
