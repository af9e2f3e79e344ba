/*
 * Turns a camera node's placement and lens settings into view and projection matrices, and
 * converts points between world, viewport and pixels. World points go through both matrices to
 * reach the screen. The way back rebuilds a camera-frame point from the lens settings and then
 * rotates and moves it, so no matrix is inverted there.
 */
#include "engine/graph/Camera.h"

#include <cmath>

#include "engine/Log.h"

namespace engine::graph {

Camera::Camera(std::string name) : Node(std::move(name)) {}

void Camera::SetPixelSize(int width, int height) {
    // Keeping the last good size means aspect() and the pixel conversions never divide by zero.
    if (width <= 0 || height <= 0) return;
    pixelWidth_ = width;
    pixelHeight_ = height;
}

Matrix4 Camera::viewMatrix() const {
    // The camera's own frame has +z forward; OpenGL's eye space has -z forward,
    // so the inverse of the camera's placement is followed by a flip of z.
    Matrix4 placement = Matrix4::TRS(position(), rotation(), Vec3::one());
    return Matrix4::Scale({1, 1, -1}) * placement.Inverse();
}

Matrix4 Camera::projectionMatrix() const {
    // The projection divides by the gap between near and far, so that gap is kept open: near 0.3
    // with far 0.1 gives far 1.3.
    float n = nearClipPlane > 1e-5f ? nearClipPlane : 1e-5f;
    float f = farClipPlane > n + 1e-4f ? farClipPlane : n + 1.f;
    if (orthographic) return Matrix4::Orthographic(orthographicSize, aspect(), n, f);
    float fov = fieldOfView > 0.1f && fieldOfView < 179.f ? fieldOfView : 60.f;
    return Matrix4::Perspective(fov, aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    Vec3 local = Inverse(rotation()) * (world - position());
    float w = 0;
    Vec3 ndc = viewProjectionMatrix().Project(world, &w);
    // In the camera's own plane w is near 0 and the divide means nothing, so the view's centre
    // stands in.
    if (!orthographic && std::fabs(w) < 1e-9f) return {0.5f, 0.5f, local.z};
    return {(ndc.x + 1.f) * 0.5f, (ndc.y + 1.f) * 0.5f, local.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(pixelWidth_), v.y * static_cast<float>(pixelHeight_), v.z};
}

namespace {
// The camera-frame direction (z = 1) through a viewport point.
Vec3 LocalDirection(const Camera& cam, Vec2 viewport) {
    // At 60 degrees and 16:9, viewport (1, 0.5) gives about (1.03, 0, 1). Because z is 1,
    // multiplying by a depth gives the point at that depth.
    float ndcX = viewport.x * 2.f - 1.f, ndcY = viewport.y * 2.f - 1.f;
    float t = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    return {ndcX * t * cam.aspect(), ndcY * t, 1.f};
}
}  // namespace

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
    Vec2 vp{screen.x / static_cast<float>(pixelWidth_),
            screen.y / static_cast<float>(pixelHeight_)};
    Vec3 local;
    if (orthographic) {
        local = {(vp.x * 2.f - 1.f) * orthographicSize * aspect(),
                 (vp.y * 2.f - 1.f) * orthographicSize, screen.z};
    } else {
        local = LocalDirection(*this, vp) * screen.z;
    }
    return position() + rotation() * local;
}

Ray Camera::ViewportPointToRay(Vec2 vp) const {
    if (!std::isfinite(vp.x) || !std::isfinite(vp.y)) {
        log::Warning("graph: ray through a non-finite screen point; using the centre");
        vp = {0.5f, 0.5f};
    }
    Quat r = rotation();
    if (orthographic) {
        Vec3 local{(vp.x * 2.f - 1.f) * orthographicSize * aspect(),
                   (vp.y * 2.f - 1.f) * orthographicSize, nearClipPlane};
        return {position() + r * local, (r * Vec3{0, 0, 1}).normalized()};
    }
    // Scaling must come before normalising: with z still 1, the origin lands on the near plane for
    // slanted rays too.
    Vec3 dir = LocalDirection(*this, vp);
    return {position() + r * (dir * nearClipPlane), (r * dir).normalized()};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    return ViewportPointToRay(
        {screen.x / static_cast<float>(pixelWidth_), screen.y / static_cast<float>(pixelHeight_)});
}

}  // namespace engine::graph
