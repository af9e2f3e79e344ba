/*
 * Plain value types with value-returning arithmetic, plus free functions for products,
 * interpolation, projection, stepping and clamping. The compound operators on Vec3 reuse the
 * binary ones, so each formula stands in one place. Functions that divide by a length or squared
 * length first compare it with a small threshold, which gives a near-zero vector a defined result;
 * the plain division operator has no such check. Equality is exact, member by member, without
 * tolerance.
 */
#pragma once
// Small value types shared by the runtime, physics, UI and drawing.

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float magnitude() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vec3 normalized() const {
        float m = magnitude();
        // (3, 0, 4) has magnitude 5 and gives (0.6, 0, 0.8). A NaN magnitude fails the comparison
        // too and gives zero.
        return m > 1e-6f ? *this / m : Vec3{};
    }
    bool finite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
};

constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
constexpr float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    // Order matters: Cross of (1, 0, 0) and (0, 1, 0) is (0, 0, 1), and swapping the arguments
    // flips the sign.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vec3 a, Vec3 b) {
    return (a - b).magnitude();
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    // t is not clamped: from 2 to 6, t = 0.5 gives 4 and t = 1.5 runs on to 8.
    return a + (b - a) * t;
}
// Projection of v on n (n need not be unit length; zero n gives zero).
inline Vec3 Project(Vec3 v, Vec3 n) {
    float d = Dot(n, n);
    // Dividing by the squared length saves a square root: v = (3, 4, 0) on n = (2, 0, 0) has d = 4
    // and a dot product of 6, so n is scaled by 1.5 to (3, 0, 0).
    return d > 1e-12f ? n * (Dot(v, n) / d) : Vec3{};
}
// Moves current towards target by at most maxDelta, landing on it exactly.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 d = target - current;
    float m = d.magnitude();
    // Returning target itself prevents overshoot and rounding drift. The second test guards the
    // division when the points coincide but maxDelta is negative; otherwise a negative maxDelta
    // moves away from target.
    if (m <= maxDelta || m < 1e-9f) return target;
    return current + d / m * maxDelta;
}
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 d = target - current;
    float m = d.magnitude();
    if (m <= maxDelta || m < 1e-9f) return target;
    return current + d * (maxDelta / m);
}

// Unit quaternion for rotations; Euler angles in degrees, applied Z, then X, then Y
// (the order game code expects when it writes "rotation (x, y, z)").
struct Quat {
    // The default w of 1 is what makes Quat{} the identity rotation that Identity() returns.
    float x = 0, y = 0, z = 0, w = 1;
    static Quat Identity() { return {}; }
    static Quat AngleAxis(float degrees, Vec3 axis);
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
    Vec3 eulerAngles() const;  // degrees, in [0, 360)
    constexpr bool operator==(const Quat&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned rectangle: x, y is the lower-left corner, y grows upwards.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool Contains(Vec2 p) const {
        // All four edges count as inside, so a point on the shared edge of two adjoining
        // rectangles is in both. A negative width or height contains nothing.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
    constexpr bool operator==(const Rect&) const = default;
};

constexpr float Clamp(float v, float lo, float hi) {
    // Expects lo <= hi. NaN fails both comparisons and is returned unchanged.
    return v < lo ? lo : (v > hi ? hi : v);
}
constexpr float Clamp01(float v) {
    return Clamp(v, 0.f, 1.f);
}
constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

}  // namespace engine
