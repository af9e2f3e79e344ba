#pragma once
// One node of a UI tree: a named rectangle with the usual rect-transform
// fields, a colour, an optional group, optional components and children.
//
// Rect-transform semantics: the parent's rectangle gives the anchor region
// (anchorMin..anchorMax as fractions of it); the node's size is the region's
// size plus sizeDelta; its pivot sits at the region's pivot point plus
// anchoredPosition; localScale and rotation (degrees about z) act around the
// pivot. The root's parent rectangle is the canvas.
//
// Draw order is tree order: a parent before its children, earlier siblings
// before later ones; later means on top. A node is visible when it and every
// ancestor are active and none has a zero x or y scale (screens hide by
// scaling to 0).
//
// A node is an engine::Object: tweens and the event system hold its Life, so
// a destroyed node is never touched again.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Components.h"

namespace engine::ui {

class Node : public Object {
  public:
    explicit Node(std::string name = "");
    ~Node() override;

    std::string name;
    bool active = true;

    // ---- rect transform ----
    Vec2 anchorMin = {0.5f, 0.5f};
    Vec2 anchorMax = {0.5f, 0.5f};
    Vec2 pivot = {0.5f, 0.5f};
    Vec3 anchoredPosition;  // x, y in the parent's units; z is kept, not used for order
    Vec2 sizeDelta = {100, 100};
    Vec3 localScale = Vec3::one();
    float rotation = 0;  // degrees about z, counter-clockwise

    // Tint of the node's own graphic, multiplied with the component's colour.
    Color color = Color::White();

    // ---- components, at most one of each ----
    std::optional<CanvasGroup> group;
    std::optional<Text> text;
    std::optional<Image> image;
    std::optional<Button> button;
    std::optional<InputField> inputField;
    std::optional<Slider> slider;
    std::optional<Toggle> toggle;
    std::optional<Dropdown> dropdown;
    std::optional<ScrollRect> scrollRect;
    std::optional<LayoutGroup> layout;
    std::optional<Mask> mask;

    // Layout file the node was loaded from (set on a loaded root and on each
    // instantiated template; found by walking up), for error messages.
    std::string sourceFile;

    // ---- tree ----
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Node* child(int index) const;
    int siblingIndex() const;

    // Appends (or inserts at `index`, clamped) and returns the child. A node
    // that still has a parent is copied; one of this node's own ancestors is
    // refused (a log line; this node is returned).
    Node& AddChild(std::unique_ptr<Node> child);
    Node& InsertChild(int index, std::unique_ptr<Node> child);
    Node& CreateChild(std::string childName);
    // Moves this node to another position among its siblings (draw order).
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // Takes this node out of its parent; the caller owns it (null for a root).
    std::unique_ptr<Node> Detach();
    // Destroys this node and its subtree now (a root cannot destroy itself).
    void Destroy();
    void DestroyChildren();

    // ---- finding ----
    // First node named `target` below this one, depth-first in draw order
    // (this node itself is not considered). Null when absent.
    Node* Find(std::string_view target) const;
    // A path of child names below this node, "Dashboard/ONE"; each step takes
    // the first child with that name. Empty path: this node.
    Node* FindPath(std::string_view path) const;
    // The same, but a missing node is a log line naming the layout file and
    // the name, and a LayoutError (LayoutError.h).
    Node& Require(std::string_view target) const;
    Node& RequirePath(std::string_view path) const;

    // "Canvas/Dashboard/ONE": names from the root down to this node.
    std::string path() const;
    Node& root();
    // The layout file of this subtree (nearest sourceFile on the way up).
    std::string source() const;

    // ---- state ----
    bool activeInHierarchy() const;
    // Active and no zero scale on the way to the root.
    bool visible() const;
    // Product of the group alphas of this node and its ancestors.
    float groupAlpha() const;
    // No group on the way up turns interaction off.
    bool groupInteractable() const;
    // No group on the way up lets the pointer pass through.
    bool groupBlocksRaycasts() const;
    // The control on this node can be used: visible, its own interactable
    // flag (if it has one) and the groups allow it.
    bool interactable() const;
    void SetActive(bool on) { active = on; }

    // Deep copy of this subtree (components, listeners included), detached.
    std::unique_ptr<Node> Clone() const;

  private:
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
};

// True when the scale has a zero x or y (the node and its subtree are hidden).
bool IsZeroScale(Vec3 scale);

}  // namespace engine::ui
