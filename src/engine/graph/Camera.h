#pragma once
// A camera node. It looks along its local +z with +y up and sees the nodes whose
// layer bit is in its culling mask. Screen points are in pixels of the view,
// origin at the lower left, y up; the view size is set by the front end when
// the window changes and stays 1280 x 720 in headless runs, so the game's
// touch ray casts work the same with or without a window.

#include <cstdint>

#include "engine/graph/Node.h"

namespace engine::graph {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class ClearFlags { Color, Depth, Nothing };

class Camera : public Node {
  public:
    explicit Camera(std::string name = "Camera");

    Camera* asCamera() override { return this; }
    const Camera* asCamera() const override { return this; }

    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units
    float depth = 0;               // cameras draw in increasing depth
    std::uint32_t cullingMask = ~0u;
    ClearFlags clearFlags = ClearFlags::Color;
    Color backgroundColor{0.05f, 0.07f, 0.12f, 1};

    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Non-positive sizes are refused (a minimised window reports 0 x 0).
    void SetPixelSize(int width, int height);
    float aspect() const {
        return static_cast<float>(pixelWidth_) / static_cast<float>(pixelHeight_);
    }
    bool Sees(const Node& node) const { return (cullingMask >> node.layer()) & 1u; }

    // World to eye space of OpenGL (right-handed, looking down -z).
    Matrix4 viewMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    // Pixels (x, y) and z = distance in front of the camera along its forward
    // axis, in world units (negative behind the camera).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // (0..1, 0..1) across the view and the same z.
    Vec3 WorldToViewportPoint(Vec3 world) const;
    // The point at screen (x, y) that lies z units in front of the camera.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    // The ray from the near plane through the screen point.
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;

  private:
    int pixelWidth_ = 1280;
    int pixelHeight_ = 720;
};

}  // namespace engine::graph
