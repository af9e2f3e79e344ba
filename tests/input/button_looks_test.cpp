// A button's looks per state, its rectangle callbacks and its lifetime.

#include <gtest/gtest.h>

#include "ButtonRig.h"
#include "engine/Log.h"
#include "engine/graph/Primitives.h"
#include "engine/graph/Text3D.h"
#include "input/HUDButton.h"

namespace {

using namespace Trelvo::Gaming::Engine;

constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kGreen{0, 1, 0, 1};
constexpr engine::Color kBlue{0, 0, 1, 1};
constexpr engine::Color kYellow{1, 1, 0, 1};

TEST(ButtonLooks, EffectConstructors) {
    EXPECT_EQ(ButtonEffects().Color, engine::Color::White());
    // Passing true selects the half-transparent grey, the same colour a disabled button shows in
    // the next test.
    EXPECT_EQ(ButtonEffects(true).Color, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(ButtonEffects(kRed).Color, kRed);
    EXPECT_EQ(ButtonChildEffect(true).Color, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(ButtonChildEffect(kRed).Color, kRed);
}

TEST(ButtonLooks, EachStateShowsItsLook) {
    rig::ButtonRig r;
    r.button->RegularEffect = ButtonEffects(kRed);
    r.button->HoverEffect = ButtonEffects(kGreen);
    r.button->ClickEffect = ButtonEffects(kBlue);
    r.button->SelectedEffect = ButtonEffects(kYellow);
    // GameEngine's current layer starts as "Base", and a button reacts only while that layer is in
    // its list.
    r.button->Layer = {"Base"};
    engine::graph::Material& m = r.object->material();

    r.Down(rig::kInside);  // hover, then the press look
    EXPECT_EQ(m.color, kBlue);
    r.Up(rig::kInside);
    // The release frame still has a pointer position; only the next frame has none, and that ends
    // the hover.
    r.Idle();  // pointer gone: regular
    EXPECT_EQ(m.color, kRed);

    // From here on no frame runs: selecting, disabling and enabling change the material at once.
    r.button->SetSelected(true);
    EXPECT_EQ(m.color, kYellow);
    r.button->SetDisabled(true);
    // The test sets no look for the disabled state, so this grey is the button's default.
    EXPECT_EQ(m.color, (engine::Color{0.5f, 0.5f, 0.5f, 0.5f}));
    r.button->SetDisabled(false);
    // Enabling brings back the regular look although the button is still selected; CheckIsSelcted
    // is what puts the selected look back.
    EXPECT_EQ(m.color, kRed);
    r.button->CheckIsSelcted();
    EXPECT_EQ(m.color, kYellow);
}

TEST(ButtonLooks, TextureMeshScaleAndChildren) {
    rig::ButtonRig r;
    engine::graph::Node& icon = r.object->Create<engine::graph::Node>("Icon");
    icon.setMesh(engine::graph::MakeQuad());
    engine::graph::Node& label = r.object->Create<engine::graph::Node>("Label");
    // Having a text is what makes the label refuse the mesh below while still taking the colour.
    label.text() = engine::graph::Text3D{};
    engine::graph::MeshPtr sphere = engine::graph::MakeSphere();

    ButtonEffects look(kGreen);
    look.Texture = "coin";
    look.Mesh = sphere;
    look.isScale = true;
    look.ScaleTime = 0.25f;
    look.scale = {2, 2, 2};
    ButtonChildEffect iconLook(kBlue);
    iconLook.Child = "Icon";
    iconLook.Texture = "star";
    iconLook.Mesh = sphere;
    ButtonChildEffect labelLook(kRed);
    labelLook.Child = "Label";
    labelLook.Mesh = sphere;  // a text keeps its own drawing
    // No child has this name, and ChangeButtonUI has to pass over the entry and still apply the
    // others.
    ButtonChildEffect missing(kRed);
    missing.Child = "Nowhere";
    look.ChildObjects = {iconLook, labelLook, missing};

    r.button->ChangeButtonUI(look);
    EXPECT_EQ(r.object->material().color, kGreen);
    EXPECT_EQ(r.object->material().texture, "coin");
    EXPECT_EQ(r.object->mesh(), sphere);
    EXPECT_EQ(icon.material().color, kBlue);
    EXPECT_EQ(icon.material().texture, "star");
    EXPECT_EQ(icon.mesh(), sphere);
    EXPECT_EQ(label.mesh(), nullptr);
    EXPECT_EQ(label.material().color, kRed);

    // The scale animates on real time, also while the game is paused.
    engine::Time::setTimeScale(0);
    // With a ScaleTime of 0.25 s, the first frame of 0.125 s is halfway, so the scale has left 1.
    // Two more frames take it past the end, where it must rest at exactly 2.
    r.Idle(0.125f);
    EXPECT_GT(r.object->localScale().x, 1.f);
    r.Idle(0.125f);
    r.Idle(0.125f);
    EXPECT_EQ(r.object->localScale(), (engine::Vec3{2, 2, 2}));
    // The time scale is static and would otherwise stay at zero for later tests.
    engine::Time::setTimeScale(1);
    // Children are not scaled.
    EXPECT_EQ(icon.localScale(), engine::Vec3::one());
}

TEST(ButtonRects, KeptFreshEveryFifthOfASecondAndThroughTheSharedLists) {
    rig::ButtonRig r;
    ASSERT_TRUE(r.button->rect().has());
    const float x0 = r.button->rect().rect->x;
    // Moving the object does not touch the stored rectangle; the button recomputes it on its own
    // schedule.
    r.object->setPosition({1, 0, 10});
    // Made at 0 s, the rig's first frame ended at 0.125 s: the next refresh is at 0.2 s.
    r.Idle(0.0625f);
    EXPECT_FLOAT_EQ(r.button->rect().rect->x, x0);  // not yet
    // The clock goes from 0.125 s to 0.1875 s in the first frame, short of 0.2 s, and to 0.25 s in
    // this one, so the refresh happens here.
    r.Idle(0.0625f);
    EXPECT_GT(r.button->rect().rect->x, x0);

    // ResetRect and DrawRect reach the button through callbacks it registered with GameEngine, one
    // of each kind per button.
    GameEngine::ResetRect();
    EXPECT_FALSE(r.button->rect().has());
    GameEngine::DrawRect();
    EXPECT_TRUE(r.button->rect().has());
    EXPECT_EQ(GameEngine::DrawRectCount(), 1u);
    // Destroying the button must take its callback off the list, or the DrawRect call below would
    // run on a dead object.
    r.button.reset();
    EXPECT_EQ(GameEngine::DrawRectCount(), 0u);
    GameEngine::DrawRect();  // nothing left to call
}

TEST(ButtonRects, HiddenRendererHasNoRectangle) {
    rig::ButtonRig r;
    r.object->setRendererEnabled(false);
    r.Idle();
    EXPECT_FALSE(r.button->rect().has());
    // Asking for a redraw directly must not bring the rectangle back while the renderer is off.
    r.button->DrawRect();
    EXPECT_FALSE(r.button->rect().has());
    r.object->setRendererEnabled(true);
    r.Idle();
    EXPECT_TRUE(r.button->rect().has());
}

// Built without the rig, because the rig always supplies a tagged camera.
TEST(ButtonCamera, MissingGuiCameraIsLoggedAndCatchesNothing) {
    engine::testing::ManualClock clock;
    engine::graph::Scene scene;
    engine::graph::Node& object = scene.root().Create<engine::graph::Node>("Lonely");
    object.setMesh(engine::graph::MakeBox());
    // Capturing starts before the button is made, since the message is logged by its constructor.
    engine::log::Capture log;
    HUDButton button(object, scene);
    EXPECT_TRUE(log.Contains("no camera tagged \"GUICamera\""));
    EXPECT_FALSE(button.rect().has());
    EXPECT_EQ(button.camMain, nullptr);
    clock.Shutdown();
}

TEST(TrelvoInput, SnapshotUsesTheTopLeftOriginAndInvalidWhenNoButton) {
    engine::testing::ManualClock clock;
    engine::Input::Reset();
    _TrelvoInput input;
    engine::Input::BeginFrame();
    engine::Input::InjectPointerMove({100, 200});
    clock.Frame();
    // A pointer that moves with no button held has no position here, so hovering needs a press or
    // a release in the frame.
    EXPECT_EQ(_TrelvoInput::MousePosition(), _TrelvoInput::InvalidTouch);
    engine::Input::BeginFrame();
    engine::Input::InjectPointerDown({100, 200});
    clock.Frame();
    // The injected y counts from the bottom: 720 - 200 = 520 from the top.
    EXPECT_EQ(_TrelvoInput::MousePosition(), (engine::Vec2{100, 520}));
    EXPECT_TRUE(_TrelvoInput::IsTouchDown);
    EXPECT_EQ(_TrelvoInput::TouchDown(), (engine::Vec2{100, 520}));
    EXPECT_EQ(_TrelvoInput::TouchPressed(), (engine::Vec2{100, 520}));
    EXPECT_EQ(_TrelvoInput::TouchUp(), _TrelvoInput::InvalidTouch);
    // A message hides the touch but not the pointer position, which is why a button under a
    // message can still gain focus.
    GameEngine::SetMessageOn(true);
    EXPECT_EQ(_TrelvoInput::TouchDown(), _TrelvoInput::InvalidTouch);
    EXPECT_EQ(_TrelvoInput::MousePosition(), (engine::Vec2{100, 520}));
    GameEngine::SetMessageOn(false);
    engine::Input::BeginFrame();
    // Released 10 pixels to the right of the press, so the check tells the release point from the
    // press point.
    engine::Input::InjectPointerUp({110, 200});
    clock.Frame();
    EXPECT_EQ(_TrelvoInput::TouchUp(), (engine::Vec2{110, 520}));
    EXPECT_EQ(_TrelvoInput::TouchPressed(), _TrelvoInput::InvalidTouch);
    clock.Shutdown();
    engine::Input::Reset();
}

}  // namespace
