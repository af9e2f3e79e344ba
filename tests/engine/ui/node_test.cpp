/*
 * Covers the node tree itself: editing and ownership, state inherited from ancestors, cloning,
 * searching across canvases, and scrolling rows that were just added. Parents own their children,
 * so Detach and AddChild pass a unique_ptr while other code holds plain references. Those
 * references stay good across moves within a tree but end when the node is destroyed.
 */
#include <gtest/gtest.h>

#include "TestTree.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {
namespace {

TEST(Node, TreeEditsKeepOrderAndParents) {
    auto root = testing::StretchedRoot();
    Node& a = root->CreateChild("a");
    Node& b = root->CreateChild("b");
    // Inserting at index 1 pushes b back, giving a, c, b.
    Node& c = root->InsertChild(1, std::make_unique<Node>("c"));
    EXPECT_EQ(root->child(0), &a);
    EXPECT_EQ(root->child(1), &c);
    EXPECT_EQ(root->child(2), &b);
    EXPECT_EQ(c.parent(), root.get());
    a.SetAsLastSibling();
    EXPECT_EQ(a.siblingIndex(), 2);
    a.SetAsFirstSibling();
    EXPECT_EQ(a.siblingIndex(), 0);

    // Detach hands ownership to the caller. The node has no parent until AddChild takes it back
    // and returns a reference to it in its new place.
    std::unique_ptr<Node> detached = b.Detach();
    EXPECT_EQ(detached->parent(), nullptr);
    EXPECT_EQ(root->childCount(), 2);
    Node& moved = a.AddChild(std::move(detached));
    EXPECT_EQ(moved.path(), "Canvas/a/b");
    EXPECT_EQ(&moved.root(), root.get());

    root->DestroyChildren();
    EXPECT_EQ(root->childCount(), 0);
}

TEST(Node, AdoptingAnAncestorIsRefused) {
    auto top = std::make_unique<Node>("top");
    Node& mid = top->CreateChild("mid");
    Node& leaf = mid.CreateChild("leaf");
    log::Capture capture;
    // Adopting top would make leaf its own ancestor. AddChild refuses by returning the node it was
    // called on, and it must not free the tree it was handed, because leaf is part of it.
    Node& back = leaf.AddChild(std::move(top));
    EXPECT_EQ(&back, &leaf);
    EXPECT_EQ(leaf.childCount(), 0);
    EXPECT_EQ(leaf.path(), "top/mid/leaf");  // still intact
    EXPECT_TRUE(capture.Contains("own descendant"));
    // top gave up its pointer in the move, so the root is reached through leaf. Without this
    // delete the tree would leak.
    delete &leaf.root();  // the refused tree was left to us
}

TEST(Node, StateFollowsAncestors) {
    auto root = testing::StretchedRoot();
    Node& panel = root->CreateChild("panel");
    Node& button = testing::ButtonBox(panel, "b", {0, 0}, {10, 10});
    panel.group.emplace().alpha = 0.5f;
    root->group.emplace().alpha = 0.5f;
    // Group alphas multiply down the tree: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(button.groupAlpha(), 0.25f);
    EXPECT_TRUE(button.interactable());
    panel.group->interactable = false;
    EXPECT_FALSE(button.interactable());
    // Switched back on so that the next checks depend on the inactive panel alone.
    panel.group->interactable = true;
    panel.active = false;
    EXPECT_FALSE(button.activeInHierarchy());
    EXPECT_FALSE(button.interactable());
}

TEST(Node, CloneIsDeepAndDropsTransientState) {
    Node row("row");
    // A copy taken in the middle of a press must not start out pressed, since no release would be
    // coming for it.
    row.button.emplace().pressed = true;
    row.CreateChild("label").text.emplace().value = "x";
    auto copy = row.Clone();
    EXPECT_FALSE(copy->button->pressed);
    ASSERT_EQ(copy->childCount(), 1);
    copy->child(0)->text->value = "y";
    EXPECT_EQ(row.child(0)->text->value, "x");
}

TEST(Canvas, FindInAllLooksAtEveryCanvasTopmostFirst) {
    Canvas scene;
    scene.root().CreateChild("Dashboard").CreateChild("ONE");
    // Constructing a canvas is enough for the static FindInAll to reach it.
    Canvas overlay(Layout{}, 5);
    // Paths start with the root's name, so the second root needs a name of its own for
    // "Overlay/Loading" to find it.
    overlay.root().name = "Overlay";
    Node& loading = overlay.root().CreateChild("Loading");
    EXPECT_EQ(Canvas::FindInAll("Canvas/Dashboard/ONE"), scene.root().Find("ONE"));
    EXPECT_EQ(Canvas::FindInAll("Overlay/Loading"), &loading);
    EXPECT_EQ(Canvas::FindInAll("Loading"), &loading);
    EXPECT_EQ(Canvas::FindInAll("ONE"), scene.root().Find("ONE"));
    EXPECT_EQ(Canvas::FindInAll("Canvas/Nope"), nullptr);
}

TEST(ScrollView, RowsJustAddedCountWhenScrolling) {
    const std::string text = R"({
      "root": {"name": "Canvas", "anchor": "stretch", "size": [0, 0], "children": [
        {"name": "Chat", "size": [300, 200], "scrollRect": {},
         "children": [{"name": "Viewport", "anchor": "stretch", "size": [0, 0], "mask": true,
           "children": [{"name": "Content", "anchor": "top-stretch", "pivot": [0.5, 1],
                         "size": [0, 0], "layout": {"fitContent": true}}]}]}]},
      "templates": {"Bubble": {"size": [300, 80], "image": {}}}
    })";
    Canvas canvas(Layout::Parse(text, "Chat.json"));
    ASSERT_TRUE(canvas.layout().ok());
    Node& chat = canvas.layout().Require("Chat");
    Node& content = canvas.layout().Require("Content");
    for (int i = 0; i < 5; ++i) canvas.layout().Instantiate("Bubble", content);
    // Scroll to the bottom at once, before any frame has laid the rows out.
    SetVerticalNormalizedPosition(chat, 0, canvas.size());
    // Five bubbles of 80 make 400, so setting the position must itself have laid the rows out. The
    // viewport shows 200 of that, and position 0, the bottom, moves the content up by 400 - 200 =
    // 200. Position 1 is the top, with no offset.
    EXPECT_FLOAT_EQ(canvas.WorldRect(content).height, 400);
    EXPECT_NEAR(content.anchoredPosition.y, 200, 1e-3);
    EXPECT_NEAR(NormalizedPosition(chat, canvas.size()).y, 0, 1e-4);
    SetNormalizedPosition(chat, {1, 1}, canvas.size());
    EXPECT_NEAR(content.anchoredPosition.y, 0, 1e-3);
    EXPECT_EQ(ScrollBy(chat, {50, 0}, canvas.size()), (Vec2{0, 0}));  // not horizontal
}

}  // namespace
}  // namespace engine::ui
