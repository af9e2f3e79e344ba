/*
 * Delivers named messages between objects in the process. The static functions are the way in and
 * forward to one shared centre, whose table maps a name to its observers in registration order,
 * each paired with a life token that tells whether the observer still exists. A post looks the
 * name up in that table and then uses the same name to find the method on each receiver. Adding
 * and posting create the centre when it is missing; removing does not.
 */
#include "services/NotificationCentre.h"

#include <algorithm>

#include "engine/Log.h"

void NotificationObserver::SetMethod(std::string methodName, Method method) {
    methods_[std::move(methodName)] = std::move(method);
}

bool NotificationObserver::HasMethod(std::string_view methodName) const {
    auto it = methods_.find(methodName);
    // A name set to an empty function counts as no method, because calling an empty std::function
    // would throw.
    return it != methods_.end() && it->second;
}

bool NotificationObserver::Call(std::string_view methodName,
                                const Notification& notification) const {
    auto it = methods_.find(methodName);
    if (it == methods_.end() || !it->second) return false;
    // Copied: the method may replace itself while it runs.
    Method method = it->second;
    method(notification);
    return true;
}

// A function-local static is built on the first call, so the holder does not depend on the order
// in which source files initialise. It returns a reference so that Instance() can fill it and
// Shutdown() can empty it.
std::unique_ptr<NotificationCentre>& NotificationCentre::Holder() {
    static std::unique_ptr<NotificationCentre> centre;
    return centre;
}

NotificationCentre& NotificationCentre::Instance() {
    auto& centre = Holder();
    // The constructor is private, so std::make_unique could not reach it.
    if (!centre) centre.reset(new NotificationCentre());
    return *centre;
}

bool NotificationCentre::Exists() {
    return Holder() != nullptr;
}

// A later Instance() call builds a new centre with an empty table, so earlier registrations do not
// come back.
void NotificationCentre::Shutdown() {
    Holder().reset();
}

void NotificationCentre::AddObserver(NotificationObserver& observer, std::string_view name) {
    if (name.empty()) {
        engine::log::Warning("Null name specificed for notification in AddObserver.");
        return;
    }
    Instance().Add(observer, name);
}

void NotificationCentre::RemoveObserver(const NotificationObserver& observer,
                                        std::string_view name) {
    // Without this check, an observer that unregisters after Shutdown() would bring the centre
    // back to life.
    if (!Exists()) return;
    Instance().Remove(&observer, name);
}

void NotificationCentre::PostNotification(const engine::Object* sender, std::string_view name) {
    PostNotification(sender, name, std::any{});
}

void NotificationCentre::PostNotification(const engine::Object* sender, std::string_view name,
                                          std::any data) {
    Notification notification;
    notification.Sender = sender;
    notification.FunctionName = std::string(name);
    notification.Data = std::move(data);
    PostNotification(notification);
}

void NotificationCentre::PostNotification(const Notification& notification) {
    Instance().Post(notification);
}

void NotificationCentre::Add(NotificationObserver& observer, std::string_view name) {
    auto it = notifications.find(name);
    if (it == notifications.end())
        it = notifications.emplace(std::string(name), std::vector<Entry>{}).first;
    auto& list = it->second;
    // A new observer can sit at the address of a destroyed one, so a matching address counts as
    // present only while its entry is alive. Otherwise the stale entry would block the new
    // registration.
    bool present = std::any_of(list.begin(), list.end(), [&](const Entry& e) {
        return e.observer == &observer && engine::Alive(e.life);
    });
    if (!present) list.push_back({&observer, observer.life()});
}

void NotificationCentre::Remove(const NotificationObserver* observer, std::string_view name) {
    auto it = notifications.find(name);
    if (it == notifications.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const Entry& e) { return e.observer == observer; }),
               list.end());
    // Names without entries are erased, so HasName() is true only for a name with at least one
    // entry, and a post to an emptied name is logged as not found.
    if (list.empty()) notifications.erase(it);
}

void NotificationCentre::Post(const Notification& notification) {
    const std::string& name = notification.FunctionName;
    if (name.empty()) {
        engine::log::Warning("Null name sent to PostNotification.");
        return;
    }
    auto it = notifications.find(name);
    if (it == notifications.end()) {
        engine::log::Warning("Notificaiton: " + name + " Sent by: " + notification.SenderName +
                             " not found in Notify list.");
        return;
    }
    // A receiver may register or unregister observers while we deliver: walk
    // a copy, and skip an observer that an earlier receiver unregistered.
    std::vector<Entry> receivers = it->second;
    // Dead entries are only noted here and cleared in one pass after the loop. With entries A, B
    // (destroyed) and C, the post calls A and C, then shrinks the list to two.
    bool sawDestroyed = false;
    for (const Entry& entry : receivers) {
        if (!engine::Alive(entry.life)) {
            sawDestroyed = true;
            continue;
        }
        // The copy may be out of date by now, so the current table is asked before each call.
        if (!IsRegistered(entry.observer, name)) continue;
        entry.observer->Call(name, notification);
        // The table went away with the centre, so neither the next lookup nor the clean-up below
        // may run.
        if (!Exists()) return;  // a receiver shut the centre down
    }
    if (sawDestroyed) RemoveDestroyed(name);
}

bool NotificationCentre::IsRegistered(const NotificationObserver* observer,
                                      std::string_view name) const {
    auto it = notifications.find(name);
    if (it == notifications.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [&](const Entry& e) { return e.observer == observer; });
}

void NotificationCentre::RemoveDestroyed(std::string_view name) {
    auto it = notifications.find(name);
    if (it == notifications.end()) return;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const Entry& e) { return !engine::Alive(e.life); }),
               list.end());
    if (list.empty()) notifications.erase(it);
}

std::size_t NotificationCentre::ObserverCount(std::string_view name) const {
    auto it = notifications.find(name);
    return it == notifications.end() ? 0 : it->second.size();
}

bool NotificationCentre::HasName(std::string_view name) const {
    return notifications.find(name) != notifications.end();
}
