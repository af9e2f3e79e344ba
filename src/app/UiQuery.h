#pragma once
// Finding what the player sees, for the automation commands: nodes by name or
// path across every live canvas (topmost first), visible texts, and points of
// the 1280x720 reference space in window pixels.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine::ui {
class Node;
}

namespace app {

// The first visible node with that name (or path, when it holds a '/').
engine::ui::Node* FindVisible(const std::string& nameOrPath);

// The window point a click on the node would press: its centre, provided the
// node is visible, interactable and is what a press there would reach.
std::optional<engine::Vec2> FindClickable(const std::string& nameOrPath, std::string& why);

// True when a visible text (mark-up stripped) contains `text`, in the UI or
// among the extra texts.
bool TextVisible(const std::string& text,
                 const std::function<std::vector<std::string>()>& extraTexts);

// Reference space (1280x720, origin lower left) to window pixels.
engine::Vec2 ReferenceToScreen(engine::Vec2 reference);

}  // namespace app
