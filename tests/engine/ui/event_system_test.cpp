/*
 * Feeds pointer input to an EventSystem and checks which button, scroll view or canvas it reaches
 * and which handler or listener is called. A press is remembered from one Process call to the
 * next, and the click follows on the release unless a drag or a change of state has spoiled it.
 * The event system is never handed a canvas: Canvas objects take part by existing, which is how a
 * second one can cover the first. Input and Handlers are shared by the tests and reset around each
 * one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestTree.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Handlers.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {
namespace {

using testing::ButtonBox;

// Records only the argument, so buttons in one test need different arguments to be told apart.
// Registrations made by Listen belong to this object and stop counting when it is destroyed.
struct Screen : Object {
    std::vector<std::string> clicks;
    void Listen(std::string name) {
        Handlers::Register(*this, std::move(name),
                           [this](const std::string& arg) { clicks.push_back(arg); });
    }
};

class EventSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Handlers::Clear();
        canvas = std::make_unique<Canvas>();
        screen.Listen("Menu.OnButtonClick");
    }
    void TearDown() override {
        Handlers::Clear();
        Input::Reset();
    }

    // One frame: the given input, then the event system.
    template <class F>
    void Frame(F inject) {
        Input::BeginFrame();
        inject();
        events.Process();
    }
    void Tap(Vec2 at) {
        Frame([&] { Input::InjectPointerDown(at); });
        Frame([&] { Input::InjectPointerUp(at); });
    }

    Node& root() { return canvas->root(); }

    std::unique_ptr<Canvas> canvas;
    EventSystem events;
    Screen screen;
};

TEST_F(EventSystemTest, PressAndReleaseOnAButtonIsAClickWithItsArgument) {
    Node& one = ButtonBox(root(), "ONE", {0, 0}, {200, 100}, "Menu.OnButtonClick", "ONE");
    Frame([] { Input::InjectPointerDown({640, 360}); });
    EXPECT_TRUE(one.button->pressed);
    EXPECT_EQ(one.button->tint(), one.button->pressedColor);
    EXPECT_TRUE(screen.clicks.empty());  // nothing before the release
    // The release is ten units off the press on both axes but still inside the button, 540..740 by
    // 310..410, so it clicks.
    Frame([] { Input::InjectPointerUp({650, 370}); });
    EXPECT_FALSE(one.button->pressed);
    EXPECT_EQ(screen.clicks, std::vector<std::string>{"ONE"});
}

TEST_F(EventSystemTest, TapWithinOneFrameClicks) {
    ButtonBox(root(), "ONE", {0, 0}, {200, 100}, "Menu.OnButtonClick", "ONE");
    // Both events reach the same Process call, so they have to be handled in sequence. Looking
    // only at the pointer's state at the end of the frame would miss the tap.
    Frame([] {
        Input::InjectPointerDown({640, 360});
        Input::InjectPointerUp({640, 360});
    });
    EXPECT_EQ(screen.clicks.size(), 1u);
}

TEST_F(EventSystemTest, NoClickUnlessPressAndReleaseMeetOnAUsableButton) {
    Node& one = ButtonBox(root(), "ONE", {-300, 0}, {200, 100}, "Menu.OnButtonClick", "ONE");
    Node& two = ButtonBox(root(), "TWO", {300, 0}, {200, 100}, "Menu.OnButtonClick", "TWO");
    // ONE is centred at x 340 and TWO at 940, while {640, 600} is empty. The first three cases
    // separate press and release; the others make ONE unusable before the press.
    struct Case {
        const char* what;
        std::function<void()> setup;
        Vec2 down, up;
    };
    const Case cases[] = {
        {"released on another button", [] {}, {340, 360}, {940, 360}},
        {"released on empty space", [] {}, {340, 360}, {640, 600}},
        {"pressed on empty space", [] {}, {640, 600}, {340, 360}},
        {"disabled", [&] { one.button->interactable = false; }, {340, 360}, {340, 360}},
        {"group not interactable",
         [&] { root().group.emplace().interactable = false; },
         {340, 360},
         {340, 360}},
        {"hidden by scale",
         [&] {
             one.localScale = {0, 0, 0};
         },
         {340, 360},
         {340, 360}},
        {"inactive", [&] { one.active = false; }, {340, 360}, {340, 360}},
    };
    for (const Case& c : cases) {
        // The setups change shared nodes and do not undo it, so each case first restores them.
        // clicks is not cleared, so the first message that fails names the case at fault.
        one.button->interactable = true;
        one.active = true;
        one.localScale = {1, 1, 1};
        root().group.reset();
        c.setup();
        Frame([&] { Input::InjectPointerDown(c.down); });
        Frame([&] { Input::InjectPointerUp(c.up); });
        EXPECT_TRUE(screen.clicks.empty()) << c.what;
        EXPECT_FALSE(one.button->pressed) << c.what;
        EXPECT_FALSE(two.button->pressed) << c.what;
    }
}

TEST_F(EventSystemTest, DisabledWhileHeldIsNotClicked) {
    Node& one = ButtonBox(root(), "ONE", {0, 0}, {200, 100}, "Menu.OnButtonClick", "ONE");
    Frame([] { Input::InjectPointerDown({640, 360}); });
    // Usability is checked again at the release; a press that began on an enabled button is not
    // enough.
    one.button->interactable = false;
    Frame([] { Input::InjectPointerUp({640, 360}); });
    EXPECT_TRUE(screen.clicks.empty());
}

TEST_F(EventSystemTest, DestroyedOwnersHandlerIsNeverCalled) {
    ButtonBox(root(), "B", {0, 0}, {200, 100}, "Gone.OnClick", "X");
    auto gone = std::make_unique<Screen>();
    gone->Listen("Gone.OnClick");
    int calls = 0;
    // calls is a local of the test, so it can be read after gone is destroyed. This registration
    // has the same name and owner as the one from Listen, and both have to drop out before the
    // missing handler is logged.
    Handlers::Register(*gone, "Gone.OnClick", [&calls](const std::string&) { ++calls; });
    gone.reset();
    log::Capture capture;
    Tap({640, 360});
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(capture.Contains("no handler \"Gone.OnClick\""));
}

TEST_F(EventSystemTest, UnknownHandlerIsALogLineNotACrash) {
    ButtonBox(root(), "B", {0, 0}, {200, 100}, "Nobody.OnClick", "ARG");
    log::Capture capture;
    Tap({640, 360});
    EXPECT_TRUE(capture.Contains("no handler \"Nobody.OnClick\" for \"ARG\""));
}

TEST_F(EventSystemTest, LatestLiveRegistrationWins) {
    ButtonBox(root(), "B", {0, 0}, {200, 100}, "Menu.OnButtonClick", "Z");
    auto newer = std::make_unique<Screen>();
    // Two registrations under one name exist side by side: the newer hides the older without
    // replacing it, so the older answers again once newer is destroyed.
    newer->Listen("Menu.OnButtonClick");
    Tap({640, 360});
    EXPECT_EQ(newer->clicks.size(), 1u);
    EXPECT_TRUE(screen.clicks.empty());
    newer.reset();  // the older screen is live again
    Tap({640, 360});
    EXPECT_EQ(screen.clicks.size(), 1u);
}

TEST_F(EventSystemTest, ListenerOfADeadOwnerIsSkipped) {
    Node& b = ButtonBox(root(), "B", {0, 0}, {200, 100});
    int live = 0, dead = 0;
    auto owner = std::make_unique<Screen>();
    // Each listener carries the life() of its owner and is skipped once that owner is gone, while
    // the others on the button are still called.
    b.button->listeners.push_back({screen.life(), [&](const std::string&) { ++live; }});
    b.button->listeners.push_back({owner->life(), [&](const std::string&) { ++dead; }});
    owner.reset();
    Tap({640, 360});
    EXPECT_EQ(live, 1);
    EXPECT_EQ(dead, 0);
}

TEST_F(EventSystemTest, HandlerMayDestroyItsOwnButton) {
    Node& row = ButtonBox(root(), "Row", {0, 0}, {200, 100});
    // The lambda sits in the row's own listener list, so the click removes the very button that is
    // being dispatched. row must not be used after the first tap.
    row.button->listeners.push_back({screen.life(), [&row](const std::string&) { row.Destroy(); }});
    Tap({640, 360});
    EXPECT_EQ(root().childCount(), 0);
    Tap({640, 360});  // nothing there any more
}

TEST_F(EventSystemTest, DragInAScrollViewScrollsInsteadOfClicking) {
    Node& scroll = testing::ImageBox(root(), "List", {0, 0}, {300, 200});
    scroll.scrollRect.emplace().viewportPath = "";
    scroll.scrollRect->contentPath = "Content";
    Node& content = scroll.CreateChild("Content");
    // The content is stretched across the width and hangs from the top edge of the view, so a
    // positive anchoredPosition.y moves it up. With 600 of content in a view 200 high it can
    // scroll by 400.
    content.anchorMin = {0, 1};
    content.anchorMax = {1, 1};
    content.pivot = {0.5f, 1};
    content.sizeDelta = {0, 600};
    Node& row = content.CreateChild("Row");
    row.anchorMin = row.anchorMax = {0.5f, 1};
    row.pivot = {0.5f, 1};
    row.sizeDelta = {300, 100};
    row.image.emplace();
    row.button.emplace().onClick = {"Menu.OnButtonClick", "ROW"};
    Vec2 size = canvas->size();
    EXPECT_FLOAT_EQ(NormalizedPosition(scroll, size).y, 1);  // showing the top

    // Small wobble: still a click.
    Frame([] { Input::InjectPointerDown({640, 420}); });
    // The pointer moves by about 5.8 units, less than it takes to begin a drag, so the press on
    // the row survives.
    Frame([] { Input::InjectPointerMove({643, 425}); });
    Frame([] { Input::InjectPointerUp({643, 425}); });
    EXPECT_EQ(screen.clicks.size(), 1u);
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 0);

    // A real drag upwards: the content follows, no click.
    Frame([] { Input::InjectPointerDown({640, 420}); });
    // 20 units are enough to begin a drag, which takes the press away from the row, so the release
    // cannot click it.
    Frame([] { Input::InjectPointerMove({640, 440}); });
    EXPECT_TRUE(events.dragging());
    EXPECT_FALSE(row.button->pressed);
    Frame([] { Input::InjectPointerMove({640, 520}); });
    Frame([] { Input::InjectPointerUp({640, 520}); });
    EXPECT_EQ(screen.clicks.size(), 1u);
    // The offset counts from the press point, 520 - 420 = 100, including the way covered before
    // the drag was recognised. The normalized position is then 1 - 100 / 400 = 0.75.
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 100);
    EXPECT_NEAR(NormalizedPosition(scroll, size).y, 0.75f, 1e-4);

    // Far past the end: stops at the bottom edge.
    Frame([] { Input::InjectPointerDown({640, 300}); });
    Frame([] { Input::InjectPointerMove({640, 1300}); });
    Frame([] { Input::InjectPointerUp({640, 1300}); });
    EXPECT_FLOAT_EQ(content.anchoredPosition.y, 400);
    EXPECT_NEAR(NormalizedPosition(scroll, size).y, 0, 1e-4);

    SetNormalizedPosition(scroll, {1, 1}, size);
    EXPECT_NEAR(content.anchoredPosition.y, 0, 1e-3);
}

TEST_F(EventSystemTest, TopmostCanvasTakesThePointer) {
    ButtonBox(root(), "Below", {0, 0}, {200, 100}, "Menu.OnButtonClick", "BELOW");
    // The 10 puts the overlay above the fixture's canvas, although both buttons cover the same
    // point.
    Canvas overlay(Layout{}, 10);
    ButtonBox(overlay.root(), "Above", {0, 0}, {200, 100}, "Menu.OnButtonClick", "ABOVE");
    Tap({640, 360});
    EXPECT_EQ(screen.clicks, std::vector<std::string>{"ABOVE"});
    overlay.root().localScale = {0, 0, 0};
    Tap({640, 360});
    EXPECT_EQ(screen.clicks.back(), "BELOW");
}

TEST_F(EventSystemTest, HitPointsScaleWithTheWindow) {
    Node& centre = ButtonBox(root(), "Centre", {0, 0}, {200, 100}, "Menu.OnButtonClick", "C");
    Node& corner = ButtonBox(root(), "Corner", {0, 0}, {100, 50}, "Menu.OnButtonClick", "TR");
    corner.anchorMin = corner.anchorMax = {1, 1};
    corner.pivot = {1, 1};
    corner.anchoredPosition = {-10, -10, 0};
    (void)centre;

    // At 2560x1440 the factor is 2: the centre button spans window x 1080..1480, so 1470 hits and
    // 1490 misses, and the corner button spans 2340..2540 by 1320..1420. A null clicked stands for
    // no click at all.
    struct Case {
        const char* what;
        int width, height;
        Vec2 canvas;  // expected canvas size
        Vec2 point;   // window pixels
        const char* clicked;
    };
    // 800x600: factor min(0.625, 0.8333) = 0.625, canvas 1280 x 960; the corner
    // button spans window x 731.3..793.8, y 562.5..593.8.
    const Case cases[] = {
        {"2560x1440 centre", 2560, 1440, {1280, 720}, {1280, 720}, "C"},
        {"2560x1440 centre's right edge", 2560, 1440, {1280, 720}, {1470, 720}, "C"},
        {"2560x1440 just outside", 2560, 1440, {1280, 720}, {1490, 720}, nullptr},
        {"2560x1440 corner", 2560, 1440, {1280, 720}, {2400, 1380}, "TR"},
        {"800x600 centre", 800, 600, {1280, 960}, {400, 300}, "C"},
        {"800x600 corner", 800, 600, {1280, 960}, {780, 580}, "TR"},
        {"800x600 left of the corner", 800, 600, {1280, 960}, {700, 580}, nullptr},
    };
    for (const Case& c : cases) {
        Input::SetScreenSize(c.width, c.height);
        EXPECT_NEAR(canvas->size().x, c.canvas.x, 0.05) << c.what;
        EXPECT_NEAR(canvas->size().y, c.canvas.y, 0.05) << c.what;
        screen.clicks.clear();
        Tap(c.point);
        if (c.clicked == nullptr) {
            EXPECT_TRUE(screen.clicks.empty()) << c.what;
        } else {
            EXPECT_EQ(screen.clicks, std::vector<std::string>{c.clicked}) << c.what;
        }
    }
    // Set again so that the check does not depend on which case ran last. ScreenCenter answers in
    // window pixels, here about (762.5, 578.1), not in canvas units.
    Input::SetScreenSize(800, 600);
    Vec2 p = canvas->ScreenCenter(corner);
    EXPECT_NEAR(p.x, (731.25f + 793.75f) / 2, 0.2);
    EXPECT_NEAR(p.y, (562.5f + 593.75f) / 2, 0.2);
}

TEST_F(EventSystemTest, ClickByNodeFollowsTheSameRules) {
    Node& one = ButtonBox(root(), "ONE", {0, 0}, {200, 100}, "Menu.OnButtonClick", "ONE");
    Node& label = one.CreateChild("Label");
    // Click walks up from the given node to its button without any pointer input, and its result
    // tells whether the click took place. A refused click is logged and calls no handler.
    EXPECT_TRUE(events.Click(label));  // a label clicks its button
    one.button->interactable = false;
    log::Capture capture;
    EXPECT_FALSE(events.Click(one));
    EXPECT_TRUE(capture.Contains("cannot be clicked"));
    EXPECT_EQ(screen.clicks, std::vector<std::string>{"ONE"});
}

}  // namespace
}  // namespace engine::ui
