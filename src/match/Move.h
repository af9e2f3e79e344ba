#pragma once
// Turns an object about the vertical axis while the pointer drags it: each
// drag frame turns it by the horizontal pointer movement ("Mouse X") x 10,
// read as radians and applied as degrees about the downward axis (the
// customisation and profile previews spin their models with it).

#include "engine/Object.h"
#include "engine/graph/Node.h"

class Move : public engine::Object {
  public:
    explicit Move(engine::graph::Node& object) : object_(object) {}

    // One frame of dragging (called by the pointer handler of the object).
    void OnMouseDrag();

  private:
    engine::graph::Node& object_;
};
