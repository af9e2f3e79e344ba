#pragma once
// A small animator driven by named triggers, as the start-up screens use
// them: the waiting scene's "Play", the loading indicator's "Play", "PlayHD"
// and "Stop". Each trigger names a state; entering a state runs its enter
// action (which usually starts or stops a looping tween). The animator only
// remembers which state it is in; what a state looks like is the screen's
// business.
//
// A trigger with no state is a warning in the log and changes nothing.

#include <functional>
#include <map>
#include <string>
#include <string_view>

class TriggerAnimator {
  public:
    using Enter = std::function<void()>;

    explicit TriggerAnimator(std::string name) : name_(std::move(name)) {}

    // A second state of the same trigger replaces the first.
    void AddState(std::string trigger, Enter enter);
    // Enters the trigger's state, also when it is the current one (a repeated
    // "Play" restarts its animation). False for an unknown trigger.
    bool SetTrigger(std::string_view trigger);

    // The trigger of the state the animator is in ("" before the first one).
    const std::string& state() const { return state_; }
    // How many triggers were obeyed (tests tell a restart from no change).
    int triggerCount() const { return count_; }

  private:
    std::string name_;
    std::map<std::string, Enter, std::less<>> states_;
    std::string state_;
    int count_ = 0;
};
