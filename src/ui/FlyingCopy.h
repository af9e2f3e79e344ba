#pragma once
// Small pictures that fly across a screen (coins into the pot, rackets into
// the balance): a copy of a template node placed under a parent, and the
// anchored position in that parent at which a copy would sit over another
// node, wherever that node is in the tree.

#include <memory>

#include "engine/Math.h"

namespace engine::ui {
class Node;
}

namespace flying {

// A copy of `prototype` under `parent`, centred on the parent's centre
// (anchors and pivot at the middle), active, at `scale`.
engine::ui::Node& PlaceCopy(const engine::ui::Node& prototype, engine::ui::Node& parent,
                            engine::Vec3 scale);

// The anchored position, for a centre-anchored child of `parent`, of the
// centre of `target`. `canvasSize` is the size of the canvas both are on.
engine::Vec3 PositionOver(const engine::ui::Node& parent, const engine::ui::Node& target,
                          engine::Vec2 canvasSize);

}  // namespace flying
