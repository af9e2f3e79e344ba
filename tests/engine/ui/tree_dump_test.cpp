/*
 * Builds a small canvas tree and checks the JSON that DumpCanvas makes of it: paths, rectangles,
 * control state and text without its markup. A node scaled to zero and an inactive root show what
 * is left out. The root is switched off last, since the earlier checks need it dumped.
 */
#include <gtest/gtest.h>

#include "TestTree.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/TreeDump.h"

namespace engine::ui {
namespace {

TEST(TreeDump, VisibleNodesWithPathsTextsRectsAndState) {
    Canvas canvas;
    Node& dash = testing::Box(canvas.root(), "Dashboard", {0, 0}, {400, 200});
    Node& one = testing::ButtonBox(dash, "ONE", {-100, 0}, {100, 50});
    one.button->interactable = false;
    Node& label = one.CreateChild("Label");
    label.text.emplace().value = "<b>Quick</b>\nPlay";
    Node& hidden = testing::Box(dash, "Hidden", {0, 0}, {10, 10});
    hidden.localScale = {0, 0, 0};
    testing::Box(hidden, "Inside", {0, 0}, {10, 10});
    Node& sound = testing::ImageBox(dash, "Sound", {100, 0}, {40, 40});
    sound.toggle.emplace().isOn = true;

    Json dump = DumpCanvas(canvas);
    EXPECT_EQ(dump["canvas"], Json::array({1280.f, 720.f}));
    const Json& root = dump["root"];
    EXPECT_EQ(root["path"], "Canvas");
    const Json& d = root["children"][0];
    EXPECT_EQ(d["path"], "Canvas/Dashboard");
    // The box is centred on the canvas: (1280 - 400) / 2 = 440 and (720 - 200) / 2 = 260.
    EXPECT_EQ(d["rect"], Json::array({440.f, 260.f, 400.f, 200.f}));
    ASSERT_EQ(d["children"].size(), 2u);  // the hidden node and its child are left out
    const Json& o = d["children"][0];
    EXPECT_EQ(o["name"], "ONE");
    EXPECT_EQ(o["interactable"], false);
    EXPECT_EQ(o["children"][0]["text"], "Quick\nPlay");
    EXPECT_EQ(o["children"][0]["path"], "Canvas/Dashboard/ONE/Label");
    // The label has no button, so the key is absent rather than false.
    EXPECT_FALSE(o["children"][0].contains("interactable"));
    EXPECT_EQ(d["children"][1]["value"], true);
    EXPECT_EQ(json::Print(dump).find("Hidden"), std::string::npos);

    canvas.root().active = false;
    EXPECT_TRUE(DumpCanvas(canvas)["root"].is_null());
    EXPECT_GE(DumpAll().size(), 1u);
}

}  // namespace
}  // namespace engine::ui
