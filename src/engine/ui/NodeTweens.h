#pragma once
// Tweens of UI nodes, on top of engine::Tween. Each starts from the node's
// value when the tween first steps (after its delay), so chained animations
// pick up where the previous one left the node. The node is the tween's
// target: CancelTweens(node) stops them all, and destroying the node does
// too. The owner (usually the screen) is the one whose destruction cancels
// the tween and its callbacks, as with every engine tween.
//
//   ui::ScaleTo(*this, panel, {1, 1, 1}, 0.5f).setEase(Ease::OutExpo).setIgnoreTimeScale(true);

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace engine::ui {

class Node;

// localScale
Tween ScaleTo(const Object& owner, Node& node, Vec3 to, float seconds);
// anchoredPosition (x, y and z)
Tween MoveTo(const Object& owner, Node& node, Vec3 to, float seconds);
// The node's group alpha when it has a group, else its image's colour alpha,
// else its text's, else its own tint's.
Tween AlphaTo(const Object& owner, Node& node, float to, float seconds);
// Its image's colour, else its text's, else its own tint.
Tween ColourTo(const Object& owner, Node& node, Color to, float seconds);

// Cancels every tween of the node (not of its children).
void CancelTweens(const Node& node);
bool IsTweening(const Node& node);

// The alpha and colour AlphaTo and ColourTo animate, read and written directly.
float NodeAlpha(const Node& node);
void SetNodeAlpha(Node& node, float alpha);
Color NodeColour(const Node& node);
void SetNodeColour(Node& node, Color colour);

}  // namespace engine::ui
