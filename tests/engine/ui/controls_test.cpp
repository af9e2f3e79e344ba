/*
 * Taps, drags and types into toggles, sliders, drop-downs and input fields and checks both their
 * state and what they report. Events are injected into Input, EventSystem::Process passes them to
 * the control concerned, and the control calls a handler by name, which Screen records with its
 * argument. The canvas is 1280 x 720 with y pointing up, so a node at {0, 0} is hit at {640, 360}.
 * Input and Handlers are shared by the tests, so the fixture resets both before and after each
 * one.
 */
#include "engine/ui/Controls.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestTree.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Handlers.h"

namespace engine::ui {
namespace {

// Owner of the test handlers: it registers itself with each name, and the lambda appends to calls
// in the order in which the controls report.
struct Screen : Object {
    std::vector<std::pair<std::string, std::string>> calls;  // handler, arg
    void Listen(const std::string& name) {
        Handlers::Register(*this, name, [this, name](const std::string& arg) {
            calls.push_back({name, arg});
        });
    }
};

// gtest is reached as ::testing, because plain testing means engine::ui::testing in this
// namespace.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Handlers::Clear();
        for (const char* h : {"T.Changed", "S.Changed", "D.Changed", "I.Changed", "I.Done"}) {
            screen.Listen(h);
        }
    }
    void TearDown() override {
        Handlers::Clear();
        Input::Reset();
    }
    template <class F>
    void Frame(F inject) {
        // BeginFrame has to come before the injection, so that the events belong to the frame that
        // Process then handles.
        Input::BeginFrame();
        inject();
        events.Process();
    }
    void Tap(Vec2 at) {
        Frame([&] { Input::InjectPointerDown(at); });
        Frame([&] { Input::InjectPointerUp(at); });
    }
    Node& Toggle(const std::string& name, Vec2 pos, const std::string& group, bool on) {
        Node& n = testing::ImageBox(canvas.root(), name, pos, {60, 60});
        auto& t = n.toggle.emplace();
        t.group = group;
        t.isOn = on;
        t.onValueChanged = {"T.Changed", ""};
        return n;
    }

    Canvas canvas;
    EventSystem events;
    Screen screen;
};

TEST_F(ControlsTest, ToggleFlipsAndReportsItsState) {
    Node& sound = Toggle("Sound", {0, 0}, "", true);
    Tap({640, 360});
    EXPECT_FALSE(sound.toggle->isOn);
    Tap({640, 360});
    EXPECT_TRUE(sound.toggle->isOn);
    using Call = std::pair<std::string, std::string>;
    EXPECT_EQ(screen.calls, (std::vector<Call>{{"T.Changed", "false"}, {"T.Changed", "true"}}));
}

TEST_F(ControlsTest, ToggleGroupKeepsExactlyOneOn) {
    Node& a = Toggle("A", {-100, 0}, "tabs", true);
    Node& b = Toggle("B", {0, 0}, "tabs", false);
    Node& c = Toggle("C", {100, 0}, "tabs", false);
    Tap({640, 360});  // B
    EXPECT_FALSE(a.toggle->isOn);
    EXPECT_TRUE(b.toggle->isOn);
    EXPECT_FALSE(c.toggle->isOn);
    using Call = std::pair<std::string, std::string>;
    // One tap gives two reports, A going off and then B going on. The toggles share a handler and
    // the argument carries only the new state, so the order is what tells them apart.
    EXPECT_EQ(screen.calls, (std::vector<Call>{{"T.Changed", "false"}, {"T.Changed", "true"}}));
    screen.calls.clear();
    Tap({640, 360});  // B again: stays on, nothing reported
    EXPECT_TRUE(b.toggle->isOn);
    EXPECT_TRUE(screen.calls.empty());

    // The group rule also holds for changes from code: B goes off, and its report is suppressed
    // along with that of C.
    SetToggle(c, true, false);  // from code, silently
    EXPECT_FALSE(b.toggle->isOn);
    EXPECT_TRUE(screen.calls.empty());
}

TEST_F(ControlsTest, SliderFollowsThePointerAndRoundsWholeNumbers) {
    Node& s = testing::ImageBox(canvas.root(), "Slider", {0, 0}, {400, 40});  // x 440..840
    auto& slider = s.slider.emplace();
    slider.minValue = 1;
    slider.maxValue = 2.4f;  // 600 coins at 250 a racket
    slider.value = 1;
    slider.onValueChanged = {"S.Changed", ""};
    Frame([] { Input::InjectPointerDown({640, 360}); });
    // The press alone already sets the value: (640 - 440) / 400 = 0.5, and 1 + 0.5 * 1.4 = 1.7.
    EXPECT_NEAR(slider.value, 1.7f, 1e-5);
    Frame([] { Input::InjectPointerMove({2000, 360}); });  // far right: clamped
    EXPECT_FLOAT_EQ(slider.value, 2.4f);
    Frame([] { Input::InjectPointerUp({2000, 360}); });
    EXPECT_EQ(screen.calls.back().second, "2.4");
    EXPECT_EQ(static_cast<int>(slider.value), 2);

    slider.wholeNumbers = true;
    slider.minValue = 1;
    slider.maxValue = 4;
    SetSliderValue(s, 2.6f);
    EXPECT_FLOAT_EQ(slider.value, 3);
    EXPECT_EQ(screen.calls.back().second, "3");
    // Comparisons with NaN are false, so a plain range clamp may let it through. It is refused
    // with a log line and the 3 stays.
    log::Capture capture;
    SetSliderValue(s, std::nanf(""));
    EXPECT_FLOAT_EQ(slider.value, 3);
    EXPECT_TRUE(capture.Contains("not a number"));
}

TEST_F(ControlsTest, DropdownOpensItsListAndTakesAChoice) {
    Node& d = testing::ImageBox(canvas.root(), "Reasons", {0, 100}, {300, 40});  // y 440..480
    auto& dropdown = d.dropdown.emplace();
    dropdown.options = {"Cheating", "Abusing", "Inappropriate Profile Picture"};
    dropdown.onValueChanged = {"D.Changed", ""};
    Node& caption = d.CreateChild("Label");
    caption.text.emplace();
    canvas.Update();
    EXPECT_EQ(caption.text->value, "Cheating");

    Tap({640, 460});
    ASSERT_TRUE(dropdown.expanded);
    Node* item = canvas.layout().FindPath("Canvas/Dropdown List/Options/Item 1");
    ASSERT_NE(item, nullptr);
    // The centre is taken before the tap, since the choice removes the list and the item with it.
    // Rows are 40 high, start at the drop-down's bottom edge at 440 and are counted from 0, so
    // Item 1 is centred at 380.
    Vec2 at = canvas.WorldRect(*item).center();
    EXPECT_NEAR(at.y, 440 - 40 - 20, 1e-3);  // second row below the drop-down
    Tap(at);
    EXPECT_EQ(dropdown.value, 1);
    EXPECT_FALSE(dropdown.expanded);
    EXPECT_EQ(caption.text->value, "Abusing");
    EXPECT_EQ(canvas.layout().Find("Dropdown List"), nullptr);
    EXPECT_EQ(screen.calls.back(), (std::pair<std::string, std::string>{"D.Changed", "1"}));

    Tap({640, 460});  // open, then tap outside: closed, unchanged
    Tap({100, 100});
    EXPECT_FALSE(dropdown.expanded);
    EXPECT_EQ(dropdown.value, 1);
    EXPECT_EQ(canvas.layout().Find("Dropdown List"), nullptr);

    log::Capture capture;
    // Only options 0 to 2 exist. An index out of range is logged and leaves the value at 1; it is
    // not clamped to the last option.
    SetDropdownValue(d, 7);
    EXPECT_EQ(dropdown.value, 1);
    EXPECT_TRUE(capture.Contains("no option 7"));
}

TEST_F(ControlsTest, InputFieldTakesTypedTextUntilReturn) {
    Node& f = testing::ImageBox(canvas.root(), "Name", {0, 0}, {300, 50});
    auto& field = f.inputField.emplace();
    field.characterLimit = 5;
    field.placeholder = "Your name";
    field.onValueChanged = {"I.Changed", ""};
    field.onEndEdit = {"I.Done", ""};
    EXPECT_EQ(InputDisplayText(f), "Your name");
    Tap({640, 360});
    ASSERT_TRUE(field.focused);
    EXPECT_EQ(events.focused(), &f);
    // The limit counts characters, not bytes: the second character takes two bytes in UTF-8, so
    // the five that are kept are six bytes long. Cutting at five bytes would lose the e.
    Frame([] { Input::InjectText("J\xC3\xBCrgen!"); });  // 7 characters, limit 5
    EXPECT_EQ(field.text, "J\xC3\xBCrge");
    Frame([] { Input::InjectKeyDown(KeyCode::Backspace); });
    EXPECT_EQ(field.text, "J\xC3\xBCrg");
    Frame([] { Input::InjectKeyDown(KeyCode::Return); });
    EXPECT_FALSE(field.focused);
    EXPECT_EQ(screen.calls.back(), (std::pair<std::string, std::string>{"I.Done", "J\xC3\xBCrg"}));
    Frame([] { Input::InjectText("x"); });  // not focused any more
    EXPECT_EQ(field.text, "J\xC3\xBCrg");
}

TEST_F(ControlsTest, TappingElsewhereEndsTheEdit) {
    Node& f = testing::ImageBox(canvas.root(), "Email", {0, 0}, {300, 50});
    auto& field = f.inputField.emplace();
    field.contentType = ContentType::EmailAddress;
    field.onEndEdit = {"I.Done", ""};
    Tap({640, 360});
    // contentType filters the text as it is typed, so the space is gone before the edit ends.
    Frame([] { Input::InjectText("a b@c.d"); });
    EXPECT_EQ(field.text, "ab@c.d");
    Tap({100, 100});
    EXPECT_FALSE(field.focused);
    EXPECT_EQ(screen.calls.back(), (std::pair<std::string, std::string>{"I.Done", "ab@c.d"}));
}

TEST_F(ControlsTest, ContentTypesFilterTable) {
    struct Case {
        ContentType type;
        const char* typed;
        const char* kept;
    };
    // A minus is kept only in first place, and a decimal number keeps only its first point. Name
    // drops the digit but not the space before it, hence the trailing blank. The nodes need no
    // canvas, as SetInputText applies the filter itself.
    const Case cases[] = {
        {ContentType::Standard, "a b-1\t", "a b-1"},
        {ContentType::Alphanumeric, "a b-1", "ab1"},
        {ContentType::IntegerNumber, "-12-3.4", "-1234"},
        {ContentType::DecimalNumber, "-1.2.3", "-1.23"},
        {ContentType::Name, "Ann O'Neil 3", "Ann O'Neil "},
        {ContentType::Password, "p4ss", "p4ss"},
    };
    for (const Case& c : cases) {
        Node n("f");
        n.inputField.emplace().contentType = c.type;
        SetInputText(n, c.typed, false);
        EXPECT_EQ(n.inputField->text, c.kept) << c.typed;
    }
    Node p("p");
    p.inputField.emplace().contentType = ContentType::Password;
    // The literal is split because c is a hex digit and would be read as part of the \xA9 escape.
    // The text is six characters in seven bytes, and the display shows one star per character.
    SetInputText(p,
                 "s\xC3\xA9"
                 "cret",
                 false);
    EXPECT_EQ(InputDisplayText(p), "******");
}

TEST_F(ControlsTest, LockedFieldCannotBeFocused) {
    Node& f = testing::ImageBox(canvas.root(), "Email", {0, 0}, {300, 50});
    f.inputField.emplace().interactable = false;
    Tap({640, 360});
    EXPECT_FALSE(f.inputField->focused);
    EXPECT_EQ(events.focused(), nullptr);
}

}  // namespace
}  // namespace engine::ui
