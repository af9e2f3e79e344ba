#pragma once
// Local notifications: one reminder scheduled some seconds ahead ("your turn"),
// and cancelling every scheduled one. The desktop only logs them.

#include <string>
#include <vector>

namespace engine {

struct LocalNotification {
    std::string title;
    std::string ticker;
    std::string message;
    int delaySeconds = 0;
};

class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    virtual void Schedule(const LocalNotification& notification) = 0;
    virtual void CancelAll() = 0;

    // The process's notifier (set by the app or a test), or nullptr.
    static LocalNotifications* Current();
    static void SetCurrent(LocalNotifications* notifications);
};

// The desktop: a log line for each call.
class LoggingNotifications : public LocalNotifications {
  public:
    void Schedule(const LocalNotification& notification) override;
    void CancelAll() override;
};

// Records calls (tests).
class RecordingNotifications : public LocalNotifications {
  public:
    void Schedule(const LocalNotification& notification) override {
        scheduled.push_back(notification);
    }
    void CancelAll() override { ++cancels; }

    std::vector<LocalNotification> scheduled;
    int cancels = 0;
};

}  // namespace engine
