#pragma once
// Where nodes are: the rect-transform rules turned into rectangles and
// transforms in canvas space (reference units, origin lower left, y up).

#include <optional>

#include "engine/Math.h"

namespace engine::ui {

class Node;

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine operator*(const Affine& o) const;  // this after o
    std::optional<Affine> Inverse() const;    // none when degenerate (zero scale)

    static Affine Translate(Vec2 t);
    static Affine Rotate(float degrees);
    static Affine Scale(float sx, float sy);
};

// A node's placement: its rectangle in its own space (origin at its pivot,
// before scale and rotation) and the map from that space to the canvas.
struct Placement {
    Rect local;
    Affine toCanvas;
};

// The rectangle of a node whose parent rectangle is `parent` (in the
// parent's own space), and the map from the node's space to the parent's.
Placement PlaceInParent(const Node& node, const Rect& parent);

// The node's placement in a canvas of the given size (the root's parent
// rectangle is (0, 0, canvasSize)).
Placement PlaceInCanvas(const Node& node, Vec2 canvasSize);

// The node's rectangle in canvas space: the bounding box of its four
// corners after every ancestor's scale and rotation.
Rect WorldRect(const Node& node, Vec2 canvasSize);

// Bounding box of `local` mapped by `map`.
Rect MapRect(const Affine& map, const Rect& local);

// True when the canvas point falls inside the placement's rectangle.
bool Contains(const Placement& placement, Vec2 canvasPoint);

}  // namespace engine::ui
