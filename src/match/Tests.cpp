/*
 * Puts a sample text on a node, creating its Text3D if missing.
 */
#include "match/Tests.h"

Tests::Tests(engine::graph::Node& text) {
    if (!text.text()) text.text() = engine::graph::Text3D{};
    text.text()->text = kSample;
}
