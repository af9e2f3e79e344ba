#pragma once
// The registry of named UI handlers that layout files bind to, e.g. the
// dashboard's mode buttons: {"onClick": {"handler": "MainDashboard.OnButtonClick",
// "arg": "ONE"}}. A screen registers its handlers when it is created, owned
// by itself; once the screen is destroyed its registrations are dead and are
// never called.
//
// Several live registrations under one name: the latest one is called (the
// screen of a newly loaded scene replaces the one being torn down).

#include <functional>
#include <string>
#include <string_view>

#include "engine/Object.h"
#include "engine/ui/Components.h"

namespace engine::ui {

class Handlers {
  public:
    using Handler = std::function<void(const std::string& arg)>;

    static void Register(const Object& owner, std::string name, Handler handler);
    // Removes every registration of `owner` (also happens by itself when it dies).
    static void Unregister(const Object& owner);

    // Calls the live handler of that name with `arg`. An unknown or dead name
    // is a log line and false; a handler that throws is a log line and false.
    static bool Call(std::string_view name, const std::string& arg);
    static bool Has(std::string_view name);

    // Calls a control's binding (when it names a handler) and its live
    // listeners, in that order, with `arg`.
    static void Notify(const Binding& binding, const std::vector<Listener>& listeners,
                       const std::string& arg);

    // Forgets everything (tests).
    static void Clear();
};

}  // namespace engine::ui
