/*
 * Answers the automation commands' questions about the UI by searching the node trees of all
 * canvases afresh on each call. Candidates gathers the nodes that match a name or path, hidden
 * ones included; FindVisible and FindClickable then pick the first that passes their tests.
 * TextVisible walks the visible nodes for their texts instead.
 */
#include "app/UiQuery.h"

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HitTest.h"
#include "engine/ui/Node.h"

namespace app {

using engine::ui::Canvas;
using engine::ui::Node;

namespace {

// Every node of a canvas with that name (a path names at most one).
void Collect(Node& node, const std::string& name, std::vector<Node*>& out) {
    // The node comes before its children, so among equal names an outer or earlier one is tried
    // first.
    if (node.name == name) out.push_back(&node);
    for (const auto& child : node.children()) Collect(*child, name, out);
}

std::vector<std::pair<Node*, Canvas*>> Candidates(const std::string& nameOrPath) {
    std::vector<std::pair<Node*, Canvas*>> found;
    for (Canvas* canvas : Canvas::All()) {
        if (nameOrPath.find('/') != std::string::npos) {
            if (Node* n = canvas->layout().FindPath(nameOrPath)) found.push_back({n, canvas});
            continue;
        }
        std::vector<Node*> nodes;
        Collect(canvas->root(), nameOrPath, nodes);
        for (Node* n : nodes) found.push_back({n, canvas});
    }
    return found;
}

bool IsAncestorOrSelf(const Node* ancestor, const Node* node) {
    for (const Node* n = node; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

void CollectTexts(const Node& node, std::vector<std::string>& out) {
    // A hidden node hides its whole subtree from the search.
    if (!node.visible()) return;
    if (node.text) out.push_back(engine::log::StripMarkup(node.text->value));
    if (node.inputField) out.push_back(node.inputField->text);
    for (const auto& child : node.children()) CollectTexts(*child, out);
}

}  // namespace

Node* FindVisible(const std::string& nameOrPath) {
    for (auto [node, canvas] : Candidates(nameOrPath))
        if (node->visible()) return node;
    return nullptr;
}

std::optional<engine::Vec2> FindClickable(const std::string& nameOrPath, std::string& why) {
    auto candidates = Candidates(nameOrPath);
    if (candidates.empty()) {
        why = "no such node";
        return std::nullopt;
    }
    // The reason for when every candidate is hidden. A later refusal replaces it, so the last
    // visible candidate's reason is the one reported.
    why = "not visible";
    for (auto [node, canvas] : candidates) {
        if (!node->visible()) continue;
        if (!node->interactable()) {
            why = "not interactable";
            continue;
        }
        engine::Vec2 point = canvas->ScreenCenter(*node);
        engine::ui::EventSystem* events = engine::ui::EventSystem::Inst;
        if (events) {
            auto hit = events->HitAt(point);
            // The hit may lie inside the node, as with a label on a named button, or the node may
            // lie inside what the hit would click, as when the label itself is named. Any other
            // hit means something covers it.
            if (!hit.node || !(IsAncestorOrSelf(node, hit.node) ||
                               IsAncestorOrSelf(engine::ui::ClickTarget(hit.node), node))) {
                why =
                    "covered by \"" + (hit.node ? hit.node->path() : std::string("nothing")) + "\"";
                continue;
            }
        }
        return point;
    }
    return std::nullopt;
}

bool TextVisible(const std::string& text,
                 const std::function<std::vector<std::string>()>& extraTexts) {
    std::vector<std::string> texts;
    for (Canvas* canvas : Canvas::All()) CollectTexts(canvas->root(), texts);
    if (extraTexts)
        for (auto& t : extraTexts()) texts.push_back(engine::log::StripMarkup(t));
    for (const auto& t : texts)
        if (t.find(text) != std::string::npos) return true;
    return false;
}

engine::Vec2 ReferenceToScreen(engine::Vec2 reference) {
    // Each axis scales by itself: (640, 360) in a 1920x1080 window becomes (960, 540).
    return {reference.x * engine::Screen::width() / 1280.f,
            reference.y * engine::Screen::height() / 720.f};
}

}  // namespace app
