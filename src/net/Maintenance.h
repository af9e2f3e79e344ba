#pragma once
// The maintenance screen of the login scene (Maintenance::Inst): shown while
// the game server is in maintenance, with the time until it ends.
//
// It listens to the screen event OnOpenUIScreen for as long as it lives: its
// own name, "Maintenance", shows it at once and closes the login screen; any
// other name hides it and opens the login screen. Made while the server is in
// maintenance (the configuration says so, or the removal count-down runs after
// an "Mmr"), it shows itself at once: both load the login scene before this
// screen exists. The end of the removal count-down and the end of the
// maintenance both raise "None".
//
// Every frame while the removal count-down runs, `timer` shows its text (MM:SS).
//
// Nodes: the screen's rectangle (given to the constructor; scale 1 shown, 0
// hidden) with the text "timer" below it.

#include <functional>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Node.h"

class Maintenance : public engine::Object, public engine::Singleton<Maintenance> {
  public:
    static constexpr const char* kName = "Maintenance";

    // What the screen does to the login screen beside it; the login scene
    // points these at it.
    struct LoginScreenLinks {
        std::function<void()> CloseScreen;      // hide the login buttons
        std::function<void()> OpenLoginScreen;  // show them
    };

    // Finds "timer" below `screen` (a missing node is a LayoutError).
    Maintenance(engine::ui::Node& screen, LoginScreenLinks login);
    ~Maintenance() override;

    engine::ui::Node& trans;
    engine::ui::Node& timer;

    void OnOpenUIScreen(const std::string& name);
    bool isShown() const { return !engine::ui::IsZeroScale(trans.localScale); }

  private:
    void Update();

    LoginScreenLinks login_;
};
