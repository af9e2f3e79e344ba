#pragma once
// A 4x4 float matrix in column-major order (the layout OpenGL takes as is).
// Points are column vectors: M * p. Used for node transforms and camera
// projection; headless runs need it for WorldToScreenPoint and ray casts.

#include <array>

#include "engine/Math.h"

namespace engine::graph {

struct Matrix4 {
    // m[column * 4 + row]
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return {}; }
    static Matrix4 Translation(Vec3 t);
    static Matrix4 Scale(Vec3 s);
    static Matrix4 Rotation(const Quat& q);
    // Translation * Rotation * Scale.
    static Matrix4 TRS(Vec3 t, const Quat& q, Vec3 s);
    // OpenGL clip space, right-handed eye space looking down -z.
    static Matrix4 Perspective(float fovYDegrees, float aspect, float zNear, float zFar);
    static Matrix4 Orthographic(float halfHeight, float aspect, float zNear, float zFar);

    float& at(int row, int column) { return m[column * 4 + row]; }
    float at(int row, int column) const { return m[column * 4 + row]; }

    Matrix4 operator*(const Matrix4& o) const;
    Vec3 TransformPoint(Vec3 p) const;      // w = 1, no perspective divide
    Vec3 TransformDirection(Vec3 d) const;  // w = 0
    // Full transform with the perspective divide; w is written to *wOut when given.
    Vec3 Project(Vec3 p, float* wOut = nullptr) const;

    Matrix4 Transposed() const;
    // The inverse; the identity (and false in *ok) when the matrix is singular.
    Matrix4 Inverse(bool* ok = nullptr) const;
};

}  // namespace engine::graph
