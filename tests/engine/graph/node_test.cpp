/*
 * Checks the scene tree node: how local transforms combine into world ones, how nodes are found,
 * moved and removed, and how bad input is turned away. The tests build a small tree under a local
 * root, change it through the setters and read back world values. Where a call is refused, a log
 * capture opened beforehand collects the message, and the node is checked for the value it should
 * hold afterwards.
 */
#include "engine/graph/Node.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/graph/Primitives.h"
#include "graph_test_util.h"

using namespace engine;
using namespace engine::graph;

TEST(Node, WorldTransformComposesParents) {
    Node root("root");
    Node& a = root.Create("a");
    a.setLocalPosition({1, 0, 0});
    a.setLocalRotation(Quat::Euler(0, 90, 0));
    a.setLocalScale({2, 2, 2});
    Node& b = a.Create("b");
    b.setLocalPosition({1, 0, 0});
    // b sits 1 unit along a's x: scaled by 2, turned to -z, offset by a.
    ExpectNear(b.position(), {1, 0, -2});
    // Forward is local +z. The parent's turn of 90 about y carries it to +x, and scale does not
    // change its length.
    ExpectNear(b.forward(), {1, 0, 0});
    ExpectNear(b.lossyScale(), {2, 2, 2});
}

TEST(Node, SettingWorldPositionAndRotationKeepsThemUnderAnyParent) {
    Node root;
    Node& a = root.Create("a");
    a.setLocalPosition({3, 1, -2});
    a.setLocalRotation(Quat::Euler(20, 40, 60));
    a.setLocalScale({1, 2, 0.5f});
    Node& b = a.Create("b");
    // The setter has to go back through the parent's offset, rotation and uneven scale to find the
    // local value, which costs precision; hence the wider tolerance below.
    b.setPosition({7, 8, 9});
    b.setRotation(Quat::Euler(0, 30, 0));
    ExpectNear(b.position(), {7, 8, 9}, 1e-3f);
    ExpectNear(b.forward(), Quat::Euler(0, 30, 0) * Vec3{0, 0, 1}, 1e-4f);
    ExpectNear(a.InverseTransformPoint(a.TransformPoint({1, 2, 3})), {1, 2, 3}, 1e-4f);
}

TEST(Node, ReparentingKeepsWorldPlacementAndRefusesCycles) {
    Node root;
    Node& a = root.Create("a");
    Node& b = root.Create("b");
    a.setLocalPosition({5, 0, 0});
    b.setLocalPosition({0, 2, 0});
    b.setLocalRotation(Quat::Euler(0, 45, 0));
    // Keeping the world place means rewriting the local one: under a parent at (5,0,0), world
    // (0,2,0) becomes local (-5,2,0).
    ASSERT_TRUE(b.SetParent(&a));
    EXPECT_EQ(b.parent(), &a);
    ExpectNear(b.position(), {0, 2, 0});
    ExpectNear(b.forward(), Quat::Euler(0, 45, 0) * Vec3{0, 0, 1});
    log::Capture capture;
    EXPECT_FALSE(a.SetParent(&b));  // b is a's child now
    EXPECT_FALSE(a.SetParent(&a));
    EXPECT_EQ(a.parent(), &root);
    EXPECT_TRUE(capture.Contains("cannot move"));
}

TEST(Node, FindsByNamePathAndTag) {
    Node root;
    Node& racket = root.Create("Racket");
    Node& blade = racket.Create("Blade");
    blade.setTag("Player");
    Node& other = root.Create("Other");
    other.Create("Blade");
    EXPECT_EQ(root.Find("Blade"), &blade);  // depth first, first match
    // Two nodes are named Blade, so only the path can reach the second one. Paths start below the
    // node that is asked and leave out its own name.
    EXPECT_EQ(root.FindPath("Other/Blade"), other.child(0));
    EXPECT_EQ(root.FindPath("Racket/Blade"), &blade);
    EXPECT_EQ(root.FindPath("Racket/Nope"), nullptr);
    EXPECT_EQ(root.FindPath(""), nullptr);
    EXPECT_EQ(root.FindWithTag("Player"), &blade);
    EXPECT_EQ(blade.path(), "Racket/Blade");
}

TEST(Node, ActiveInHierarchyNeedsEveryAncestor) {
    Node root;
    Node& a = root.Create("a");
    Node& b = a.Create("b");
    EXPECT_TRUE(b.activeInHierarchy());
    a.SetActive(false);
    EXPECT_TRUE(b.activeSelf());
    EXPECT_FALSE(b.activeInHierarchy());
    int visited = 0;
    // The walk does not go below an inactive node, so b is skipped although its own flag is still
    // on.
    VisitActive(root, Matrix4::Identity(), [&](const Node&, const Matrix4&) { ++visited; });
    EXPECT_EQ(visited, 1);  // only the root
}

TEST(Node, NonFiniteTransformsAreRefusedWithALogLine) {
    log::Capture capture;
    Node n("ball");
    n.setLocalPosition({1, 2, 3});
    const float nan = std::nanf("");
    // One non-finite component refuses the whole value. The position set before stays, and scale
    // and rotation stay at their defaults.
    n.setLocalPosition({nan, 0, 0});
    n.setLocalScale({1, INFINITY, 1});
    n.setLocalRotation({nan, 0, 0, 1});
    ExpectNear(n.localPosition(), {1, 2, 3});
    ExpectNear(n.localScale(), {1, 1, 1});
    EXPECT_EQ(n.localRotation(), Quat::Identity());
    EXPECT_TRUE(capture.Contains("non-finite position"));
    EXPECT_TRUE(capture.Contains("non-finite scale"));
    EXPECT_TRUE(capture.Contains("non-finite rotation"));
}

TEST(Node, LookAtPointsForwardAtTheTarget) {
    // The last target lies almost straight up, where the view direction is nearly parallel to the
    // y axis and a rotation built from an up vector is hardest to get right.
    const Vec3 targets[] = {{0, 0, 5}, {-4, 1, 0}, {3, -2, -3}, {0, 10, 0.001f}};
    for (Vec3 t : targets) {
        Node n;
        n.setPosition({0, 0, 0});
        n.LookAt(t);
        ExpectNear(n.forward(), t.normalized(), 1e-3f);
    }
}

TEST(Node, WorldBoundsFollowTransform) {
    Node root;
    Node& box = root.Create("box");
    box.setMesh(MakeBox({2, 1, 4}));
    box.setLocalPosition({1, 1, 1});
    box.setLocalRotation(Quat::Euler(0, 90, 0));
    auto b = box.worldBounds();
    ASSERT_TRUE(b.has_value());
    ExpectNear(b->center, {1, 1, 1});
    // The box's half sizes are (1, 0.5, 2); a quarter turn about y swaps x and z, giving (2, 0.5,
    // 1).
    ExpectNear(b->extents, {2, 0.5f, 1});
    // Bounds cover a node's own mesh. The root has none, and its child's box is not merged in.
    EXPECT_FALSE(root.worldBounds().has_value());
}

TEST(Node, DestroyAndRemoveChildren) {
    Node root;
    Node& a = root.Create("a");
    Node& b = root.Create("b");
    EXPECT_TRUE(root.DestroyChild(&a));
    EXPECT_EQ(root.childCount(), 1u);
    EXPECT_FALSE(root.DestroyChild(&a));  // already gone
    // Unlike destroying, removing hands ownership to the caller and clears the parent link, so the
    // node lives on outside the tree.
    std::unique_ptr<Node> taken = root.RemoveChild(&b);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_EQ(root.childCount(), 0u);
}

TEST(Node, MaterialSlotsReuseTheLastOne) {
    Node n;
    EXPECT_EQ(n.materialFor(0), nullptr);
    n.setMaterials({Material::Colored({1, 0, 0, 1}), Material::Colored({0, 1, 0, 1})});
    EXPECT_EQ(n.materialFor(0)->color, (Color{1, 0, 0, 1}));
    // Two materials fill slots 0 and 1; slot 5 falls back to the last, green. With an empty list
    // the result is null.
    EXPECT_EQ(n.materialFor(5)->color, (Color{0, 1, 0, 1}));
}

TEST(Node, BadMeshIsRefused) {
    log::Capture capture;
    auto bad = std::make_shared<MeshData>();
    bad->name = "broken";
    bad->vertices.resize(3);
    // Three vertices allow indices 0 to 2, so 7 makes the mesh invalid.
    bad->indices = {0, 1, 7};
    Node n("thing");
    n.setMesh(bad);
    EXPECT_EQ(n.mesh(), nullptr);
    EXPECT_TRUE(capture.Contains("broken"));
}

TEST(Node, LayerOutOfRangeFallsBackToZero) {
    log::Capture capture;
    Node n;
    n.setLayer(5);
    EXPECT_EQ(n.layer(), 5);
    // A bad layer does not keep the earlier 5; it resets to 0.
    n.setLayer(40);
    EXPECT_EQ(n.layer(), 0);
    EXPECT_TRUE(capture.Contains("outside 0..31"));
}
