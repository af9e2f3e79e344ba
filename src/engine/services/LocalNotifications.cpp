/*
 * Keeps an unowned pointer to the process's notifier, and implements the notifier that turns each
 * request into a log line instead of a system notification.
 */
#include "engine/services/LocalNotifications.h"

#include "engine/Log.h"

namespace engine {
namespace {
LocalNotifications* current = nullptr;
}

LocalNotifications* LocalNotifications::Current() {
    return current;
}
void LocalNotifications::SetCurrent(LocalNotifications* notifications) {
    current = notifications;
}

void LoggingNotifications::Schedule(const LocalNotification& n) {
    // Zero passes and is logged as due in 0 s; -1 is refused.
    if (n.delaySeconds < 0) {
        log::Warning("Local notification with a negative delay ignored: " + n.message);
        return;
    }
    log::Info("Local notification in " + std::to_string(n.delaySeconds) + " s: " + n.title + ": " +
              n.message);
}

void LoggingNotifications::CancelAll() {
    log::Info("Local notifications cancelled");
}

}  // namespace engine
