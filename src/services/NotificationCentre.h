#pragma once
// An in-process message board: an observer registers under a name and, when
// someone posts a notification of that name, the observer's method of the
// same name is called with the notification. The button kit announces its
// presses, clicks and focus changes this way (the scenes decide the names).
//
// Observers are NotificationObserver objects that list their methods by name;
// an observer without a method of the posted name is skipped quietly. An
// observer that has been destroyed is never called: it is dropped from the
// table at the first post that meets it.
//
// The centre lives for the process (Instance() makes it on first use) and is
// cleared by Shutdown() when the application quits. Main thread only.

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

// What a post carries: who sent it, its name (also the method called on
// each receiver) and any value (may be empty).
struct Notification {
    const engine::Object* Sender = nullptr;
    std::string SenderName;  // the sender's object name, for the log
    std::string FunctionName;
    std::any Data;
};

// A component that can receive notifications: it names its methods once,
// usually when it is created.
class NotificationObserver : public engine::Object {
  public:
    using Method = std::function<void(const Notification&)>;

    explicit NotificationObserver(std::string objectName = "") : name(std::move(objectName)) {}

    std::string name;

    // A second method of the same name replaces the first.
    void SetMethod(std::string methodName, Method method);
    bool HasMethod(std::string_view methodName) const;
    // Calls the method of that name; false when there is none.
    bool Call(std::string_view methodName, const Notification& notification) const;

  private:
    std::map<std::string, Method, std::less<>> methods_;
};

class NotificationCentre {
  public:
    // The centre, made on first use. The object is named "NotificationCentre".
    static NotificationCentre& Instance();
    // True while the centre exists.
    static bool Exists();
    // The application quits: the centre and its table go away.
    static void Shutdown();

    const std::string& name() const { return name_; }

    // Registers `observer` under `name`; twice under one name counts once. An
    // empty name is refused with a log line.
    static void AddObserver(NotificationObserver& observer, std::string_view name);
    // Unregisters it; a name left without observers leaves the table.
    static void RemoveObserver(const NotificationObserver& observer, std::string_view name);

    static void PostNotification(const engine::Object* sender, std::string_view name);
    static void PostNotification(const engine::Object* sender, std::string_view name,
                                 std::any data);
    // Delivers to every live observer of the name, in the order they were
    // registered; observers registered by a receiver during the delivery are
    // first called by the next post.
    static void PostNotification(const Notification& notification);

    // Observers registered under `name` (live or not yet found dead).
    std::size_t ObserverCount(std::string_view name) const;
    bool HasName(std::string_view name) const;

  private:
    NotificationCentre() = default;

    struct Entry {
        const NotificationObserver* observer = nullptr;
        engine::Life life;
    };
    void Add(NotificationObserver& observer, std::string_view name);
    void Remove(const NotificationObserver* observer, std::string_view name);
    void Post(const Notification& notification);
    bool IsRegistered(const NotificationObserver* observer, std::string_view name) const;
    void RemoveDestroyed(std::string_view name);

    std::string name_ = "NotificationCentre";
    std::map<std::string, std::vector<Entry>, std::less<>> notifications;

    static std::unique_ptr<NotificationCentre>& Holder();
};
