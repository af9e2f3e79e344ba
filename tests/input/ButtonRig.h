/*
 * Stages one button in a small scene and records the events it raises. The constructor gives each
 * of the button's event lists a notification name, and the journal observes those same names, so
 * events end up there as words in the order they were raised. Tests drive the rig one frame per
 * call, and each call opens an input frame before it advances the clock. Input, game and
 * notification state is static, so the rig resets it on both ends and two rigs must not live at
 * the same time.
 */
#pragma once
// A 3D button in front of a "GUICamera", a pointer driven frame by frame on
// the manual clock, and a receiver that writes down every event by name.

#include <memory>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "engine/ManualClock.h"
#include "engine/graph/Camera.h"
#include "engine/graph/Primitives.h"
#include "engine/graph/Scene.h"
#include "input/GameEngine.h"
#include "input/_Button.h"
#include "input/_TrelvoInput.h"
#include "services/NotificationCentre.h"

namespace rig {

using namespace Trelvo::Gaming::Engine;

// Lower-left screen points (the engine's pointer convention).
inline constexpr engine::Vec2 kInside{640, 360};
inline constexpr engine::Vec2 kOutside{60, 60};

// These must match the names passed to Wire in the rig's constructor; an event wired under another
// name would not reach the journal.
inline const std::vector<std::string> kEventNames = {"Down",        "Press",    "Up",
                                                     "ClickCancel", "Click",    "DisableClick",
                                                     "DoubleClick", "GotFocus", "LostFocus"};

struct Journal : NotificationObserver {
    Journal() : NotificationObserver("Journal") {
        for (const std::string& n : kEventNames) {
            SetMethod(n, [this, n](const Notification&) { events.push_back(n); });
            NotificationCentre::AddObserver(*this, n);
        }
    }
    std::vector<std::string> events;
    // Puts single spaces between the names and gives an empty string when nothing was raised,
    // which is the form the tests compare with.
    std::string joined() const {
        std::string s;
        for (const std::string& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

class ButtonRig {
  public:
    ButtonRig() {
        engine::Input::Reset();
        GameEngine::Reset();
        _TrelvoInput::Clear();
        NotificationCentre::Shutdown();
        camera = &scene.root().Create<engine::graph::Camera>("GuiCam");
        // Tagged before the button is built, because the camera is looked up by this tag during
        // construction.
        camera->setTag("GUICamera");
        object = &scene.root().Create<engine::graph::Node>("PauseBtn");
        object->setMesh(engine::graph::MakeBox({2, 2, 2}));
        // Straight ahead of the camera, so the box covers the screen centre, where kInside points.
        object->setPosition({0, 0, 10});
        input = std::make_unique<_TrelvoInput>();
        button = std::make_unique<_Button>(*object, scene);
        Wire(button->DownEvent, "Down");
        Wire(button->PressEvent, "Press");
        Wire(button->UpEvent, "Up");
        Wire(button->ClickCancelEvent, "ClickCancel");
        Wire(button->ClickEvent, "Click");
        Wire(button->DisableClick, "DisableClick");
        Wire(button->DoubleClick, "DoubleClick");
        Wire(button->GotFocusEvent, "GotFocus");
        Wire(button->LostFocusEvent, "LostFocus");
        journal = std::make_unique<Journal>();
        // The button's frame callback starts with the next frame; a frame of
        // 1/8 s keeps the clock on exact binary fractions.
        clock.Frame(0.125f);
        // Drops whatever the warm-up frame raised, so a test starts with an empty journal.
        journal->events.clear();
    }
    ~ButtonRig() {
        // The button goes first, while the input, the scene and the clock it works with still
        // exist.
        button.reset();
        input.reset();
        journal.reset();
        clock.Shutdown();
        NotificationCentre::Shutdown();
        GameEngine::Reset();
        engine::Input::Reset();
    }

    static void Wire(ButtonEvents& events, const std::string& name) {
        ButtonEvent e;
        e.Function = name;
        events.push_back(e);
    }

    void Down(engine::Vec2 at, float dt = engine::testing::kFrame) {
        // The new input frame has to be open before the event is injected, so that the clock's
        // frame below sees the event as fresh.
        engine::Input::BeginFrame();
        engine::Input::InjectPointerDown(at);
        clock.Frame(dt);
    }
    void Move(engine::Vec2 at, float dt = engine::testing::kFrame) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerMove(at);
        clock.Frame(dt);
    }
    void Up(engine::Vec2 at, float dt = engine::testing::kFrame) {
        engine::Input::BeginFrame();
        engine::Input::InjectPointerUp(at);
        clock.Frame(dt);
    }
    // A frame without a pointer event; after a release this is the frame in which the button loses
    // focus.
    void Idle(float dt = engine::testing::kFrame) {
        engine::Input::BeginFrame();
        clock.Frame(dt);
    }

    // Members are destroyed in reverse order, so the clock and the scene outlive the button
    // declared after them.
    engine::testing::ManualClock clock;
    engine::graph::Scene scene;
    engine::graph::Camera* camera = nullptr;
    engine::graph::Node* object = nullptr;
    std::unique_ptr<_TrelvoInput> input;
    std::unique_ptr<_Button> button;
    std::unique_ptr<Journal> journal;
};

}  // namespace rig
