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

// Every name on the way down is one a path can spell.
bool Spellable(const engine::ui::Node& node) {
    for (const engine::ui::Node* n = &node; n; n = n->parent())
        if (n->name.empty() || n->name.find('/') != std::string::npos) return false;
    return true;
}

}  // namespace

Outcome FuzzLayout(const std::uint8_t* data, size_t size) {
    Quiet();
    Outcome outcome;
    try {
        engine::ui::Layout layout = engine::ui::Layout::Parse(Text(data, size), "fuzz.json");
        outcome.accepted = layout.ok();
        // No node sits deeper than the reader allows, and every node is found
        // again by its own path.
        std::function<void(const engine::ui::Node&, int)> walk = [&](const engine::ui::Node& n,
                                                                     int depth) {
            outcome.held = outcome.held && depth <= engine::ui::kDeepestNode + 1;
            if (Spellable(n)) {
                const engine::ui::Node* found = layout.FindPath(n.path());
                outcome.held = outcome.held && found && found->path() == n.path();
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
