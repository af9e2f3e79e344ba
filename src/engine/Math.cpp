/*
 * Builds rotations from degrees, chains them, applies them to vectors and reads the angles back;
 * in a product the right-hand rotation acts first, and the formulas expect unit quaternions.
 */
#include "engine/Math.h"

namespace engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // Rotate about z first, then x, then y.
    return AngleAxis(yDeg, {0, 1, 0}) * AngleAxis(xDeg, {1, 0, 0}) * AngleAxis(zDeg, {0, 0, 1});
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Gives the same as q * v * conjugate(q) for a unit q, with two cross products in place of two
// quaternion products.
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.f;
    return v + t * w + Cross(u, t);
}

namespace {
float Wrap360(float deg) {
    float r = std::fmod(deg, 360.f);
    if (r < 0) r += 360.f;
    // A tiny negative such as -1e-6 rounds to exactly 360 when 360 is added; this brings it back
    // to 0.
    if (r >= 360.f) r -= 360.f;
    return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    float sinX = 2.f * (w * x - y * z);
    // Rounding can carry the sine just past 1, where asin would give NaN.
    sinX = Clamp(sinX, -1.f, 1.f);
    float ex = std::asin(sinX);
    float ey, ez;
    if (std::fabs(sinX) < 0.9999f) {
        ey = std::atan2(2.f * (w * y + x * z), 1.f - 2.f * (x * x + y * y));
        ez = std::atan2(2.f * (w * z + x * y), 1.f - 2.f * (x * x + z * z));
    } else {
        // Gimbal lock: fold the z rotation into y.
        ey = std::atan2(-2.f * (x * z - w * y), 1.f - 2.f * (y * y + z * z));
        ez = 0;
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

}  // namespace engine
