/*
 * Places template copies and finds where they must go to cover another node, using canvas space to
 * get from the target's coordinates to the parent's. PositionOver's result relies on the centred
 * anchors and pivot that PlaceCopy sets.
 */
#include "ui/FlyingCopy.h"

#include "engine/ui/Node.h"
#include "engine/ui/RectMath.h"

namespace flying {

engine::ui::Node& PlaceCopy(const engine::ui::Node& prototype, engine::ui::Node& parent,
                            engine::Vec3 scale) {
    engine::ui::Node& copy = parent.AddChild(prototype.Clone());
    copy.anchorMin = copy.anchorMax = copy.pivot = {0.5f, 0.5f};
    copy.anchoredPosition = engine::Vec3::zero();
    copy.localScale = scale;
    copy.active = true;
    return copy;
}

engine::Vec3 PositionOver(const engine::ui::Node& parent, const engine::ui::Node& target,
                          engine::Vec2 canvasSize) {
    engine::ui::Placement to = engine::ui::PlaceInCanvas(target, canvasSize);
    engine::Vec2 centre = to.toCanvas.Apply(to.local.center());
    engine::ui::Placement from = engine::ui::PlaceInCanvas(parent, canvasSize);
    auto inverse = from.toCanvas.Inverse();
    if (!inverse) return engine::Vec3::zero();  // the parent is scaled to nothing
    // With an unscaled parent centred at (100, 50) on the canvas and a target centred at (300,
    // 200), this gives (200, 150).
    engine::Vec2 local = inverse->Apply(centre) - from.local.center();
    return {local.x, local.y, 0};
}

}  // namespace flying
