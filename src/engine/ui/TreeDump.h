#pragma once
// The visible UI as JSON, for the automation "dump" command and bug reports.
// One object per visible node, children nested:
//   {"name": "ONE", "path": "Canvas/Dashboard/ONE",
//    "rect": [x, y, width, height],        canvas space, origin lower left
//    "text": "Quick Play",                 texts only, tags removed
//    "interactable": true,                 control nodes only
//    "value": ...,                         toggles, sliders, drop-downs, input fields
//    "children": [...]}                    when any child is visible
// Hidden nodes (inactive or zero scale) and their subtrees are left out.

#include "engine/Json.h"

namespace engine::ui {

class Canvas;
class Node;

Json DumpNode(const Node& node, engine::Vec2 canvasSize);
// {"canvas": [width, height], "sortOrder": n, "root": {...}}; a hidden root gives null.
Json DumpCanvas(const Canvas& canvas);
// Every live canvas, topmost first.
Json DumpAll();

}  // namespace engine::ui
