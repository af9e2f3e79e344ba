/*
 * Loads layouts from JSON files and strings and checks the resulting node tree, its lookups and
 * its failure reports. Load and Parse do not throw on bad input here: they log, report ok() as
 * false and still give a usable empty root. Find and FindPath answer a miss with null, whereas
 * Require, RequirePath and Instantiate log and throw LayoutError. Log captures are opened before
 * the call under test, because they have to be in place when the line is written.
 */
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutError.h"
#include "engine/ui/RectMath.h"

namespace engine::ui {
namespace {

// TT_SOURCE_DIR comes from the build, so the data files are found whatever directory the tests run
// from. Being at namespace scope, the string can be used in lambdas that capture nothing.
const std::string kData = std::string(TT_SOURCE_DIR) + "/tests/engine/ui/data/";

TEST(LayoutFile, LoadsNodesRectsAndComponents) {
    log::Capture capture;
    Layout layout = Layout::Load(kData + "Sample.json");
    ASSERT_TRUE(layout.ok());
    // A failure prints the first captured line, which tells which value in the file was complained
    // about. The empty check keeps the message itself from indexing an empty list.
    EXPECT_EQ(layout.warnings(), 0) << (capture.lines().empty() ? "" : capture.lines()[0]);

    Node& one = layout.RequirePath("Canvas/Dashboard/ONE");
    ASSERT_TRUE(one.button);
    EXPECT_EQ(one.button->onClick.handler, "MainDashboard.OnButtonClick");
    EXPECT_EQ(one.button->onClick.arg, "ONE");
    ASSERT_TRUE(one.image);
    EXPECT_EQ(one.image->sprite, "buttons/one");
    // World rectangles are x, y, width, height from the canvas's lower-left corner with y upwards.
    // This one is centred at (440, 360), 200 units left of the middle of a 1280x720 canvas.
    Rect r = WorldRect(one, {1280, 720});
    EXPECT_EQ(r, (Rect{360, 320, 160, 80}));

    Node& three = layout.Require("THREE");
    EXPECT_FALSE(three.button->interactable);
    EXPECT_EQ(three.anchoredPosition, (Vec3{0, 0, 5}));
    EXPECT_EQ(three.localScale, (Vec3{1, 1, 1}));

    Node& title = layout.Require("Title");
    ASSERT_TRUE(title.text);
    EXPECT_EQ(title.text->value, "<b>Quick</b> Play");
    EXPECT_EQ(title.text->fontSize, 32);
    EXPECT_EQ(title.text->alignment, TextAnchor::MiddleCenter);
    EXPECT_EQ(title.text->color, Color::White());
    // The top edge is 640 + 60 = 700, which is 20 below the top of the canvas.
    EXPECT_EQ(WorldRect(title, {1280, 720}), (Rect{340, 640, 600, 60}));

    Node& timer = layout.Require("Timer");
    EXPECT_EQ(timer.image->fillMethod, FillMethod::Radial360);
    EXPECT_EQ(timer.image->fillOrigin, 2);
    EXPECT_FLOAT_EQ(timer.image->fillAmount, 0.25f);
    EXPECT_FALSE(timer.image->fillClockwise);
    // The right edge is 1150 + 120 = 1270, so the node sits 10 units in from the right and 10 up
    // from the bottom.
    EXPECT_EQ(WorldRect(timer, {1280, 720}), (Rect{1150, 10, 120, 120}));

    Node& popup = layout.Require("Popup");
    EXPECT_FALSE(popup.visible());
    EXPECT_FLOAT_EQ(popup.group->alpha, 0.5f);
    EXPECT_EQ(layout.Require("Ok").button->onClick.handler, "Popup.OnOk");
    EXPECT_TRUE(layout.Require("Viewport").mask);
    EXPECT_TRUE(layout.Require("Content").layout->fitContent);
    EXPECT_FLOAT_EQ(layout.Require("Content").layout->padding.top, 5);
}

TEST(LayoutFile, FindByNameAndByPath) {
    Layout layout = Layout::Load(kData + "Sample.json");
    // Lookups return pointers into the layout's own tree, so the checks below compare addresses:
    // different ways of naming a node must reach the same object.
    Node* label = layout.Find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->path(), "Canvas/Dashboard/ONE/Label");
    EXPECT_EQ(layout.FindPath("Dashboard/ONE/Label"), label);  // below the root
    EXPECT_EQ(layout.FindPath("Canvas/Dashboard/ONE/Label"), label);
    // The root itself takes part in a search by name.
    EXPECT_EQ(layout.Find("Canvas"), &layout.root());
    EXPECT_EQ(layout.FindPath("Canvas/Nope"), nullptr);
    EXPECT_EQ(layout.Find("Nope"), nullptr);
    EXPECT_EQ(layout.root().Find("Label"), label);
}

TEST(LayoutFile, MissingNodeFailsLoudlyWithFileAndName) {
    Layout layout = Layout::Load(kData + "Sample.json");
    struct Case {
        const char* what;
        // The lookup is wrapped in a function so that it runs inside the try block and under that
        // case's capture, not while the table is being built.
        std::function<void()> ask;
        const char* name;
    };
    const Case cases[] = {
        {"by name", [&] { layout.Require("CollectCoinsBtn"); }, "CollectCoinsBtn"},
        {"by path", [&] { layout.RequirePath("Canvas/Dashboard/TWO"); }, "Canvas/Dashboard/TWO"},
        {"below a node", [&] { layout.Require("Dashboard").Require("Ghost"); }, "Ghost"},
        {"template", [&] { layout.Instantiate("NoRow", layout.root()); }, "NoRow"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case makes back() the line of this case and not a leftover of
        // the one before.
        log::Capture capture;
        try {
            c.ask();
            ADD_FAILURE() << c.what << ": no LayoutError";
        } catch (const LayoutError& e) {
            // The error carries the name just as the caller asked for it: the full path for
            // RequirePath, but the bare "Ghost" for a search below a node.
            EXPECT_EQ(e.node(), c.name) << c.what;
            EXPECT_EQ(e.file(), kData + "Sample.json") << c.what;
            EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << c.what;
        }
        // back() on an empty list is undefined behaviour, so this check must stop the test first.
        ASSERT_FALSE(capture.lines().empty()) << c.what;
        const std::string& line = capture.lines().back();
        EXPECT_NE(line.find("Sample.json"), std::string::npos) << line;
        EXPECT_NE(line.find(c.name), std::string::npos) << line;
    }
}

TEST(LayoutFile, MalformedFileGivesALogLineAndAnEmptyTree) {
    log::Capture capture;
    Layout layout = Layout::Load(kData + "Broken.json");
    EXPECT_FALSE(layout.ok());
    // Even after a parse failure there is a root with the default name and no children, so callers
    // can still use root(). Require on that tree throws as it would on any other miss.
    EXPECT_EQ(layout.root().name, "Canvas");
    EXPECT_EQ(layout.root().childCount(), 0);
    // One broken file should give one message, and this also guards the index below.
    ASSERT_EQ(capture.lines().size(), 1u);
    const std::string& line = capture.lines()[0];
    EXPECT_NE(line.find("Broken.json"), std::string::npos) << line;
    EXPECT_NE(line.find("line 6"), std::string::npos) << line;  // the parser's position
    EXPECT_THROW(layout.Require("A"), LayoutError);
}

TEST(LayoutFile, UnreadableOrShapelessInputIsAnEmptyTree) {
    struct Case {
        const char* what;
        // Loading is deferred until the loop has opened its capture, since otherwise the messages
        // would be logged before anyone listened.
        std::function<Layout()> load;
        // Unparsable or missing input must be reported under its file name. Input that parses but
        // has the wrong shape must have the "root" key named in the log.
        const char* logged;
    };
    const Case cases[] = {
        {"missing file", [] { return Layout::Load(kData + "NoSuch.json"); }, "NoSuch.json"},
        {"empty text", [] { return Layout::Parse("", "Empty.json"); }, "Empty.json"},
        {"array at the top", [] { return Layout::Parse("[1,2]", "Array.json"); }, "\"root\""},
        {"root not an object", [] { return Layout::Parse(R"({"root": 3})", "Three.json"); },
         "\"root\""},
        {"binary junk", [] { return Layout::Parse(std::string("\xff\xfe{\x01", 4), "Junk.json"); },
         "Junk.json"},
    };
    for (const Case& c : cases) {
        log::Capture capture;
        Layout layout = c.load();
        EXPECT_FALSE(layout.ok()) << c.what;
        EXPECT_EQ(layout.root().childCount(), 0) << c.what;
        EXPECT_TRUE(capture.Contains(c.logged)) << c.what;
    }
}

TEST(LayoutFile, OddValuesAreWarningsAndDefaults) {
    log::Capture capture;
    Layout layout = Layout::Load(kData + "Odd.json");
    // Bad values do not make a load fail. Each one counts as a warning and the field keeps its
    // default, for example size 100x100, scale 1 and white.
    ASSERT_TRUE(layout.ok());
    // A lower bound lets the data file gain more odd values without breaking this test.
    EXPECT_GE(layout.warnings(), 7);
    Node& a = layout.Require("A");
    EXPECT_EQ(a.sizeDelta, (Vec2{100, 100}));
    EXPECT_EQ(a.localScale, (Vec3{1, 1, 1}));
    EXPECT_TRUE(a.active);
    Node& b = layout.Require("B");
    EXPECT_EQ(b.image->fillMethod, FillMethod::None);
    EXPECT_EQ(b.image->color, Color::White());
    EXPECT_TRUE(capture.Contains("unknown key \"colour\""));
    EXPECT_TRUE(capture.Contains("\"size\" should be [x, y]"));
    EXPECT_TRUE(capture.Contains("Spiral"));
    EXPECT_TRUE(capture.Contains("unknown top-level key \"extra\""));
    // Each message must name the file, since a log line without it could not be traced to a
    // layout.
    for (const auto& line : capture.lines()) {
        EXPECT_NE(line.find("Odd.json"), std::string::npos) << line;
    }
}

TEST(LayoutFile, TemplatesInstantiateAsFreshCopies) {
    Layout layout = Layout::Load(kData + "Sample.json");
    ASSERT_TRUE(layout.HasTemplate("Row"));
    EXPECT_EQ(layout.templateNames(), std::vector<std::string>{"Row"});
    Node& content = layout.Require("Content");
    Node& first = layout.Instantiate("Row", content);
    Node& second = layout.Instantiate("Row", content);
    // Content starts without children, so two instances make exactly two.
    EXPECT_EQ(content.childCount(), 2);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(first.name, "Row");
    // Writing to one copy must leave the other with the template's text, which proves that the
    // components are not shared.
    first.Require("Name").text->value = "Alice";
    EXPECT_EQ(second.Require("Name").text->value, "name");
    EXPECT_EQ(second.Require("Play").button->onClick.arg, "7");  // numbers read as text
    // Both copies keep the template's name under the same parent, so this path fits the first one
    // as well.
    EXPECT_EQ(second.path(), "Canvas/Dashboard/List/Viewport/Content/Row");
    try {
        // A node made from a template still knows which file it came from, so a miss below it
        // reports that file.
        second.Require("Missing");
        ADD_FAILURE();
    } catch (const LayoutError& e) {
        EXPECT_EQ(e.file(), kData + "Sample.json");
    }
}

TEST(LayoutFile, NestingBeyondTheJsonLimitIsRefusedWholeNotACrash) {
    // Builds a chain of nodes, each the single child of the one before, with "leaf" at the bottom.
    // The outer object and the leaf add one JSON level each, so depth 30 makes 1 + 60 + 1 = 62
    // levels, just within 64, while depth 40 makes 82.
    auto nested = [](int depth) {
        std::string text = R"({"root": )";
        for (int i = 0; i < depth; ++i) text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i) text += "]}";
        return text + "}";
    };
    // Each node level is two levels of JSON (its object and its children).
    EXPECT_NE(Layout::Parse(nested(30), "Deep.json").Find("leaf"), nullptr);
    // The largest depth would threaten the stack of a parser that recursed without a limit.
    for (int depth : {40, 200, 100000}) {
        log::Capture capture;
        Layout layout = Layout::Parse(nested(depth), "Deep.json");
        EXPECT_FALSE(layout.ok());
        // The document is refused as a whole rather than cut off at the limit.
        EXPECT_EQ(layout.Find("leaf"), nullptr);
        EXPECT_TRUE(capture.Contains("nested deeper than 64 levels"));
    }
}

}  // namespace
}  // namespace engine::ui
