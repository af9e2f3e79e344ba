/*
 * Builds the coin from a cylinder and two discs and moves it with two independent tweens, one for
 * the flip and one for the scale. Visibility is nothing but scale: Show sets it to one, Hide to
 * zero, and shown() reads it back. The animator's two states both lead to Flip, which counts back
 * from the landing angle.
 */
#include "lifecycle/TossCoin.h"

#include <cmath>

#include "engine/graph/Node.h"
#include "engine/graph/Primitives.h"
#include "engine/graph/TextureNames.h"

namespace {
// The coin lies in the x-y plane facing the camera (-z) when tipped up by -90
// degrees about x; a half turn more shows the other face.
constexpr float kFacingX = -90;

engine::graph::Material Lit(engine::graph::Material m) {
    m.unlit = true;  // the lobby has no light of its own to speak of
    return m;
}
}  // namespace

TossCoin::TossCoin(engine::graph::Node& parent) : node(parent.Create("Coin3D")) {
    namespace g = engine::graph;
    node.setMesh(g::MakeCylinder(kRadius, kThickness, 40));
    node.setMaterials({Lit(g::Material::Colored({0.85f, 0.65f, 0.13f, 1}))});
    g::Node& head = node.Create("HeadFace");
    head.setMesh(g::MakeDisc(kRadius * 0.92f, 40));
    // Half the thickness is 0.03, so the disc sits at 0.032, just above the cylinder's cap; at
    // equal height the two surfaces would flicker through each other.
    head.setLocalPosition({0, kThickness / 2 + 0.002f, 0});
    head.setMaterials({Lit(g::Material::Textured(g::textures::kCoinIcon))});
    g::Node& tail = node.Create("TailFace");
    tail.setMesh(g::MakeDisc(kRadius * 0.92f, 40));
    tail.setLocalPosition({0, -kThickness / 2 - 0.002f, 0});
    tail.setLocalEulerAngles({180, 0, 0});
    tail.setMaterials({Lit(g::Material::Textured(g::textures::kStarIcon, {0.9f, 0.9f, 0.95f, 1}))});
    node.setLocalEulerAngles({kFacingX, 0, 0});
    node.setLocalPosition(kRest);
    // Must be set before Hide(), which moves the coin to rest_.
    rest_ = kRest;
    Hide();
    anim.AddState("Head", [this] { Flip("Head"); });
    anim.AddState("Tails", [this] { Flip("Tails"); });
}

TossCoin::~TossCoin() {
    flip_.Cancel();
    scale_.Cancel();
}

void TossCoin::Show() {
    scale_.Cancel();
    node.setLocalScale(engine::Vec3::one());
}

void TossCoin::Hide() {
    scale_.Cancel();
    flip_.Cancel();
    node.setLocalScale(engine::Vec3::zero());
    node.setLocalPosition(rest_);
}

// Shrinks from the current scale and, unlike Hide, leaves a running flip and the position alone.
void TossCoin::ScaleOut() {
    scale_.Cancel();
    engine::graph::Node* coin = &node;
    scale_ =
        engine::Tween::Vector(*this, coin, coin->localScale(), engine::Vec3::zero(), kScaleSeconds,
                              [coin](engine::Vec3 s) { coin->setLocalScale(s); })
            .setEase(engine::Ease::OutExpo);
}

bool TossCoin::shown() const {
    return node.localScale().x > 0;
}

void TossCoin::Flip(const std::string& face) {
    face_ = face;
    flip_.Cancel();
    engine::graph::Node* coin = &node;
    engine::Vec3 rest = rest_;
    float landing = kFacingX + (face == "Head" ? 0.f : 180.f);
    float spin = 360.f * kTurns;
    flip_ =
        engine::Tween::Value(*this, coin, 0, 1, kFlipSeconds, [coin, rest, landing, spin](float t) {
            // A parabola: 0 at both ends and 4 * 0.5 * 0.5 * 0.35 = 0.35 at t = 0.5. For "Tails"
            // the angle runs from 90 - 2160 = -2070 to 90 degrees, whole turns that end on the
            // landing face.
            float jump = 4 * t * (1 - t) * kJumpHeight;
            coin->setLocalPosition(rest + engine::Vec3{0, jump, 0});
            coin->setLocalEulerAngles({landing - spin * (1 - t), 0, 0});
        }).setEase(engine::Ease::OutQuad);
}
