// Layout files through the layout reader.
#include <functional>
#include <string>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "engine/ui/Layout.h"
#include "engine/ui/NodeReader.h"
#include "engine/ui/TreeDump.h"

namespace fuzzing {
namespace {

// A path names this node alone: every name on the way down can be spelled in a
// path and has no earlier sibling of the same name (a path step takes the first).
bool Reachable(const engine::ui::Node& node) {
    for (const engine::ui::Node* n = &node; n; n = n->parent()) {
        if (n->name.empty() || n->name.find('/') != std::string::npos) return false;
        if (!n->parent()) break;
        for (int i = 0; i < n->siblingIndex(); ++i)
            if (n->parent()->child(i)->name == n->name) return false;
    }
    return true;
}

}  // namespace

Outcome FuzzLayout(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    try {
        engine::ui::Layout layout = engine::ui::Layout::Parse(Text(data, size), "fuzz.json");
        outcome.accepted = layout.ok();
        // No node sits deeper than the reader allows, and a path that names one
        // node finds that node.
        std::function<void(const engine::ui::Node&, int)> walk = [&](const engine::ui::Node& n,
                                                                     int depth) {
            outcome.held = outcome.held && depth <= engine::ui::kDeepestNode + 1;
            if (Reachable(n)) {
                const engine::ui::Node* found = layout.FindPath(n.path());
                outcome.held = outcome.held && found == &n;
            }
            for (const auto& child : n.children()) walk(*child, depth + 1);
        };
        walk(layout.root(), 0);
        // Every template makes a copy of itself; the tree prints for the automation dump.
        engine::ui::Node scratch("scratch");
        for (const std::string& name : layout.templateNames()) {
            engine::ui::Node& copy = layout.Instantiate(name, scratch);
            outcome.held = outcome.held && copy.parent() == &scratch;
        }
        static_cast<void>(engine::json::Print(engine::ui::DumpNode(layout.root(), {1280, 720})));
    } catch (const std::exception&) {
        outcome.held = false;  // loading never throws, nor does anything after a load
    }
    return outcome;
}

}  // namespace fuzzing
