#pragma once
// A button's look for one state (regular, pressed, hover, disabled, selected,
// selected and hovered): colour and opacity, an optional texture and mesh,
// an optional scale animation, and the looks of some of its children.

#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/graph/MeshData.h"

namespace Trelvo::Gaming::Engine {

// The look of one child object, found by its path below the button's object
// each time the look is shown (a child that is gone is skipped).
struct ButtonChildEffect {
    std::string Child;
    engine::graph::MeshPtr Mesh;
    std::string Texture;
    engine::Color Color = engine::Color::White();
    bool isScale = false;  // carried; children are never scaled
    float ScaleTime = 0;
    engine::Vec3 scale = engine::Vec3::one();
    bool isDisable = false;

    ButtonChildEffect() = default;
    explicit ButtonChildEffect(bool disabled);
    explicit ButtonChildEffect(engine::Color colour) : Color(colour) {}
};

struct ButtonEffects {
    engine::graph::MeshPtr Mesh;
    std::string Texture;
    engine::Color Color = engine::Color::White();
    bool isScale = false;
    float ScaleTime = 0;
    engine::Vec3 scale = engine::Vec3::one();
    std::vector<ButtonChildEffect> ChildObjects;
    bool isDisable = false;

    // White, opaque.
    ButtonEffects() = default;
    // true: the disabled look, colour and opacity 0.5.
    explicit ButtonEffects(bool disabled);
    explicit ButtonEffects(engine::Color colour) : Color(colour) {}

    static constexpr engine::Color kDisabledColor{0.5f, 0.5f, 0.5f, 0.5f};
};

}  // namespace Trelvo::Gaming::Engine
