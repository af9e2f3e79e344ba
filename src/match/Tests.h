#pragma once
// Sets a sample text on a 3D text node when it starts.

#include "engine/graph/Node.h"

class Tests {
  public:
    static constexpr const char* kSample = "\xE2\x80\xA2<indent=3em>Hello there!";

    // The node gets a 3D text if it has none.
    explicit Tests(engine::graph::Node& text);
};
