/*
 * Feeds hand-made SDL events to TranslateEvent and checks the front-end events that come out,
 * without opening a window. Small builders fill one SDL_Event each, and tables pair it with the
 * expected kind, position, button or phase. One input may yield nothing, so the tests check the
 * size of the result before they index it. The last test carries the results on through
 * ApplyToInput into the static engine::Input, which it resets before and after.
 */
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "render/EventTranslator.h"

using namespace render;
using Kind = FrontEndEvent::Kind;

namespace {
// A high-DPI window: 640 x 360 window units, 1280 x 720 pixels.
const WindowMetrics kRetina{640, 360, 1280, 720};
// One window unit is one pixel here, against two in kRetina, so a forgotten scale shows up only
// with kRetina.
const WindowMetrics kPlain{1280, 720, 1280, 720};

// SDL_Event is a union, so the coordinates must go into the member that belongs to the type. The
// button is ignored for motion.
SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
    }
    return e;
}

SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// x and y are fractions of the window, with 0, 0 at the upper left, and not window units as for
// the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
}  // namespace

// SDL counts y downwards in window units, the result counts upwards in pixels. With kRetina, (100,
// 60) doubles to (200, 120) and y becomes 720 - 120 = 600. Buttons are renumbered as well: left is
// 0 and right is 1, where SDL has 1 and 3.
TEST(EventTranslator, MousePositionsBecomePixelsFromTheLowerLeft) {
    struct Case {
        SDL_Event event;
        WindowMetrics metrics;
        Kind kind;
        engine::Vec2 position;
        int button;
    } cases[] = {
        {Mouse(SDL_MOUSEBUTTONDOWN, 0, 0), kPlain, Kind::PointerDown, {0, 720}, 0},
        {Mouse(SDL_MOUSEBUTTONUP, 1280, 720), kPlain, Kind::PointerUp, {1280, 0}, 0},
        {Mouse(SDL_MOUSEMOTION, 100, 60), kRetina, Kind::PointerMove, {200, 600}, 0},
        {Mouse(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_BUTTON_RIGHT),
         kRetina,
         Kind::PointerDown,
         {640, 360},
         1},
    };
    for (const Case& c : cases) {
        auto out = TranslateEvent(c.event, c.metrics);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, c.kind);
        EXPECT_FLOAT_EQ(out[0].position.x, c.position.x);
        EXPECT_FLOAT_EQ(out[0].position.y, c.position.y);
        EXPECT_EQ(out[0].button, c.button);
    }
    // Side buttons are not the game's.
    EXPECT_TRUE(TranslateEvent(Mouse(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_X1), kPlain).empty());
}

// Fractions scale by the pixel size: x 0.25 of 1280 is 320, and y 0 is the top edge, 720. The
// finger that ends outside the window at (1.5, -2) is held to (1, 0), which gives the upper right
// corner.
TEST(EventTranslator, TouchesUseNormalisedWindowPositions) {
    struct Case {
        Uint32 type;
        float x, y;
        engine::TouchPhase phase;
        engine::Vec2 position;
    } cases[] = {
        {SDL_FINGERDOWN, 0.5f, 0.5f, engine::TouchPhase::Began, {640, 360}},
        {SDL_FINGERMOTION, 0.25f, 0.0f, engine::TouchPhase::Moved, {320, 720}},
        {SDL_FINGERUP, 1.5f, -2.f, engine::TouchPhase::Ended, {1280, 720}},  // clamped
    };
    for (const Case& c : cases) {
        auto out = TranslateEvent(Finger(c.type, 7, c.x, c.y), kRetina);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].kind, Kind::Touch);
        EXPECT_EQ(out[0].fingerId, 7);
        EXPECT_EQ(out[0].phase, c.phase);
        EXPECT_FLOAT_EQ(out[0].position.x, c.position.x);
        EXPECT_FLOAT_EQ(out[0].position.y, c.position.y);
    }
}

TEST(EventTranslator, KeysBackFullScreenAndQuit) {
    struct Case {
        SDL_Event event;
        // An empty list means that the event is swallowed.
        std::vector<Kind> kinds;
    } cases[] = {
        {Key(SDL_KEYDOWN, SDLK_ESCAPE), {Kind::KeyDown}},
        {Key(SDL_KEYDOWN, SDLK_ESCAPE, true), {}},  // held Escape does not repeat "back"
        {Key(SDL_KEYUP, SDLK_ESCAPE), {Kind::KeyUp}},
        {Key(SDL_KEYDOWN, SDLK_AC_BACK), {Kind::Back}},
        {Key(SDL_KEYUP, SDLK_AC_BACK), {}},
        {Key(SDL_KEYDOWN, SDLK_F11), {Kind::ToggleFullscreen}},
        {Key(SDL_KEYDOWN, SDLK_F11, true), {}},
        {Key(SDL_KEYDOWN, SDLK_BACKSPACE, true), {Kind::KeyDown}},  // editing repeats
        {Key(SDL_KEYDOWN, SDLK_q), {}},
    };
    for (const Case& c : cases) {
        auto out = TranslateEvent(c.event, kPlain);
        // The sizes must match before the loop below indexes both lists with the same i.
        ASSERT_EQ(out.size(), c.kinds.size()) << c.event.key.keysym.sym;
        for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i].kind, c.kinds[i]);
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // at(0) throws on an empty result, so a dropped event fails the test instead of reading past
    // the end.
    EXPECT_EQ(TranslateEvent(quit, kPlain).at(0).kind, Kind::Quit);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    EXPECT_EQ(TranslateEvent(close, kPlain).at(0).kind, Kind::Quit);
    SDL_Event resize{};
    resize.type = SDL_WINDOWEVENT;
    resize.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    EXPECT_EQ(TranslateEvent(resize, kPlain).at(0).kind, Kind::Resized);
}

// Minimising and losing the focus are separate SDL events that give the same kind, so one switch
// away from the app may report Background twice.
TEST(EventTranslator, MinimiseAndFocusSendTheAppToTheBackgroundAndBack) {
    const std::pair<Uint8, Kind> cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, Kind::Background},
        {SDL_WINDOWEVENT_FOCUS_LOST, Kind::Background},
        {SDL_WINDOWEVENT_RESTORED, Kind::Foreground},
        {SDL_WINDOWEVENT_FOCUS_GAINED, Kind::Foreground},
    };
    for (const auto& [event, kind] : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        auto out = TranslateEvent(e, kPlain);
        ASSERT_EQ(out.size(), 1u) << int(event);
        EXPECT_EQ(out[0].kind, kind) << int(event);
    }
}

TEST(EventTranslator, AppliedEventsFillTheInputSnapshot) {
    // The input state is static and outlives a test, so it is cleared here and again at the end.
    engine::Input::Reset();
    engine::Input::BeginFrame();
    for (const SDL_Event& e : {Mouse(SDL_MOUSEBUTTONDOWN, 100, 20), Key(SDL_KEYDOWN, SDLK_AC_BACK),
                               Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f)})
        for (const FrontEndEvent& fe : TranslateEvent(e, kPlain)) ApplyToInput(fe);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text lives in a fixed array inside the event; the size given to snprintf keeps it within
    // bounds and terminated.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "hi");
    for (const FrontEndEvent& fe : TranslateEvent(text, kPlain)) ApplyToInput(fe);

    EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(engine::Input::mousePosition().x, 100);
    // 720 - 20 = 700. The finger applied after the mouse press would be at (640, 360), so this
    // also shows that a touch leaves the mouse position alone.
    EXPECT_FLOAT_EQ(engine::Input::mousePosition().y, 700);
    EXPECT_TRUE(engine::Input::backPressed());
    ASSERT_EQ(engine::Input::touchCount(), 1);
    EXPECT_EQ(engine::Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(engine::Input::inputString(), "hi");
    engine::Input::Reset();
}
