/*
 * Keeps a UI tree in which a parent owns its children and a child points back without owning.
 * Adding in every form ends in InsertChild, which sets the parent pointer as it takes ownership;
 * Detach and DestroyChildren clear it again. Searches run down the tree in sibling order, while
 * questions of state run up to the root and are answered afresh on each call, so a changed flag
 * counts at once.
 */
#include "engine/ui/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Tween.h"
#include "engine/ui/LayoutError.h"

namespace engine::ui {
namespace {

// Float arithmetic can miss 0 by a hair; a scale this small counts as zero.
constexpr float kZeroScale = 1e-6f;

// Logs before it throws, as LayoutError promises. Being noreturn, it lets the Require methods end
// without a return value.
[[noreturn]] void FailMissing(const Node& from, std::string_view what) {
    std::string file = from.source();
    log::Error("layout " + (file.empty() ? std::string("(no file)") : file) + ": no node \"" +
               std::string(what) + "\" under \"" + from.path() + "\"");
    throw LayoutError(file, std::string(what));
}

}  // namespace

// z is ignored, and the absolute value keeps a mirrored node, with scale -1, visible.
bool IsZeroScale(Vec3 scale) {
    return std::fabs(scale.x) < kZeroScale || std::fabs(scale.y) < kZeroScale;
}

Node::Node(std::string name_) : name(std::move(name_)) {}

Node::~Node() {
    Tween::Cancel(this);  // nothing animates a destroyed node
    // Children go first, so each sees a live parent while it is destroyed.
    while (!children_.empty()) children_.pop_back();
}

Node* Node::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index].get();
}

// A linear search. 0 is the answer for a root as well as for a first child.
int Node::siblingIndex() const {
    if (parent_ == nullptr) return 0;
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) return static_cast<int>(i);
    }
    return 0;
}

Node& Node::AddChild(std::unique_ptr<Node> child) {
    return InsertChild(childCount(), std::move(child));
}

Node& Node::InsertChild(int index, std::unique_ptr<Node> child) {
    // A null pointer becomes an unnamed default node, so there is always something to return a
    // reference to.
    if (!child) child = std::make_unique<Node>();
    // The walk starts at this node itself, so adding a node to itself is caught as well.
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == child.get()) {
            // Adopting an ancestor would make a loop; dropping it would destroy this
            // node. Neither: it is kept alive, detached, and the mistake is logged.
            log::Error("ui: \"" + child->name +
                       "\" cannot become a child of its own descendant \"" + path() +
                       "\"; left detached");
            child.release();
            return *this;
        }
    }
    if (child->parent_ != nullptr) {
        // Only detached nodes can be adopted; a node owned elsewhere is copied.
        log::Warning("ui: \"" + child->name + "\" still has a parent; adding a copy");
        child = child->Clone();
    }
    index = std::clamp(index, 0, childCount());
    child->parent_ = this;
    // Taken before the move below. The node stays where it is in memory when the list grows or
    // shifts, so the reference remains good.
    Node& added = *child;
    children_.insert(children_.begin() + index, std::move(child));
    return added;
}

Node& Node::CreateChild(std::string childName) {
    return AddChild(std::make_unique<Node>(std::move(childName)));
}

void Node::SetSiblingIndex(int index) {
    if (parent_ == nullptr) return;
    auto& siblings = parent_->children_;
    int from = siblingIndex();
    // The index is the place in the finished list: moving A to 2 in A, B, C, D first leaves B, C,
    // D and then gives B, C, A, D.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (from == index) return;
    std::unique_ptr<Node> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    if (parent_ != nullptr) SetSiblingIndex(parent_->childCount() - 1);
}

std::unique_ptr<Node> Node::Detach() {
    if (parent_ == nullptr) return nullptr;
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
    // A node with a parent is in that parent's list, so the search succeeds. Ownership must be
    // moved out before the erase, which would otherwise destroy this node.
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    return self;
}

void Node::Destroy() {
    if (parent_ == nullptr) {
        log::Warning("ui: the root \"" + name + "\" cannot destroy itself; its children go");
        DestroyChildren();
        return;
    }
    // This object is gone when the block ends, so no member may be touched after it, nor the node
    // by the caller.
    std::unique_ptr<Node> self = Detach();  // freed here
}

void Node::DestroyChildren() {
    // Detach first so that destructors never see a half-emptied list.
    std::vector<std::unique_ptr<Node>> gone = std::move(children_);
    children_.clear();
    // The children die as roots when the local list goes out of scope, so a walk upwards from one
    // of them stops there.
    for (auto& c : gone) c->parent_ = nullptr;
}

Node* Node::Find(std::string_view target) const {
    for (const auto& c : children_) {
        // A child is tested before its own subtree, and that subtree before the next sibling, so a
        // deep match in an earlier branch beats a direct child further on.
        if (c->name == target) return c.get();
        if (Node* found = c->Find(target)) return found;
    }
    return nullptr;
}

Node* Node::FindPath(std::string_view path) const {
    const Node* at = this;
    while (!path.empty() && at != nullptr) {
        size_t slash = path.find('/');
        // Without a slash the count is npos, and substr then takes all that is left.
        std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (step.empty()) continue;  // "a//b" and a trailing '/' are forgiven
        const Node* next = nullptr;
        for (const auto& c : at->children_) {
            // The first match is final, with no turning back: if two children are named A and only
            // the second holds B, "A/B" is not found.
            if (c->name == step) {
                next = c.get();
                break;
            }
        }
        at = next;
    }
    return const_cast<Node*>(at);
}

Node& Node::Require(std::string_view target) const {
    if (Node* found = Find(target)) return *found;
    FailMissing(*this, target);
}

Node& Node::RequirePath(std::string_view path) const {
    if (Node* found = FindPath(path)) return *found;
    FailMissing(*this, path);
}

std::string Node::path() const {
    std::vector<const Node*> chain;
    for (const Node* n = this; n != nullptr; n = n->parent_) chain.push_back(n);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        // Testing the text so far, not the position, means an unnamed root leaves no leading
        // slash.
        if (!out.empty()) out += '/';
        out += (*it)->name;
    }
    return out;
}

Node& Node::root() {
    Node* n = this;
    while (n->parent_ != nullptr) n = n->parent_;
    return *n;
}

std::string Node::source() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->sourceFile.empty()) return n->sourceFile;
    }
    return {};
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->active) return false;
    }
    return true;
}

bool Node::visible() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        // Each scale is tested alone, not their product: four nested scales of 0.01 multiply to
        // 1e-8, yet the node still counts as visible.
        if (!n->active || IsZeroScale(n->localScale)) return false;
    }
    return true;
}

float Node::groupAlpha() const {
    float alpha = 1;
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        // Nodes without a group count as 1; two nested groups at 0.5 give 0.25.
        if (n->group) alpha *= n->group->alpha;
    }
    return alpha;
}

bool Node::groupInteractable() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        // One group that says no is enough; a nearer group cannot turn interaction back on.
        if (n->group && !n->group->interactable) return false;
    }
    return true;
}

bool Node::groupBlocksRaycasts() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n->group && !n->group->blocksRaycasts) return false;
    }
    return true;
}

bool Node::interactable() const {
    if (!visible() || !groupInteractable()) return false;
    // Each control present has a veto. A node without any control passes once it is visible and
    // its groups agree.
    if (button && !button->interactable) return false;
    if (inputField && !inputField->interactable) return false;
    if (slider && !slider->interactable) return false;
    if (toggle && !toggle->interactable) return false;
    if (dropdown && !dropdown->interactable) return false;
    if (scrollRect && !scrollRect->interactable) return false;
    return true;
}

// Fields are copied one by one, so a new field of Node must be added here or copies will silently
// get its default. The parent is left null.
std::unique_ptr<Node> Node::Clone() const {
    auto copy = std::make_unique<Node>(name);
    copy->active = active;
    copy->anchorMin = anchorMin;
    copy->anchorMax = anchorMax;
    copy->pivot = pivot;
    copy->anchoredPosition = anchoredPosition;
    copy->sizeDelta = sizeDelta;
    copy->localScale = localScale;
    copy->rotation = rotation;
    copy->color = color;
    copy->group = group;
    copy->text = text;
    copy->image = image;
    copy->button = button;
    copy->inputField = inputField;
    copy->slider = slider;
    copy->toggle = toggle;
    copy->dropdown = dropdown;
    copy->scrollRect = scrollRect;
    copy->layout = layout;
    copy->mask = mask;
    copy->sourceFile = sourceFile;
    // State of the moment is not carried over: a copy starts unpressed, unfocused and with its
    // dropdown closed.
    if (copy->button) copy->button->pressed = false;
    if (copy->inputField) copy->inputField->focused = false;
    if (copy->dropdown) {
        copy->dropdown->expanded = false;
        copy->dropdown->openList.reset();
    }
    for (const auto& c : children_) copy->AddChild(c->Clone());
    return copy;
}

}  // namespace engine::ui
