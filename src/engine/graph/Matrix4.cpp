/*
 * Builds and applies the 4x4 transforms for placing nodes and projecting them to the screen. The
 * builders start from the identity a new matrix holds and overwrite only the cells they need.
 * Products apply the right-hand matrix first, which is why a projection is multiplied by a view
 * and not the reverse. Transforming points skips the bottom row; Project is the one that uses it.
 */
#include "engine/graph/Matrix4.h"

#include <cmath>

namespace engine::graph {

Matrix4 Matrix4::Translation(Vec3 t) {
    Matrix4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Matrix4 Matrix4::Scale(Vec3 s) {
    Matrix4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

Matrix4 Matrix4::Rotation(const Quat& q) {
    Matrix4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // These terms give a pure rotation only for a unit quaternion; any other length would also
    // stretch the result.
    r.at(0, 0) = 1 - 2 * (yy + zz);
    r.at(0, 1) = 2 * (xy - wz);
    r.at(0, 2) = 2 * (xz + wy);
    r.at(1, 0) = 2 * (xy + wz);
    r.at(1, 1) = 1 - 2 * (xx + zz);
    r.at(1, 2) = 2 * (yz - wx);
    r.at(2, 0) = 2 * (xz - wy);
    r.at(2, 1) = 2 * (yz + wx);
    r.at(2, 2) = 1 - 2 * (xx + yy);
    return r;
}

Matrix4 Matrix4::TRS(Vec3 t, const Quat& q, Vec3 s) {
    Matrix4 r = Rotation(q);
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns equals multiplying by a scale matrix on the right, so a point is
        // scaled along its own axes before it is rotated.
        r.at(row, 0) *= s.x;
        r.at(row, 1) *= s.y;
        r.at(row, 2) *= s.z;
    }
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Matrix4 Matrix4::Perspective(float fovYDegrees, float aspect, float zNear, float zFar) {
    Matrix4 r;
    float f = 1.f / std::tan(fovYDegrees * kDeg2Rad * 0.5f);
    // The identity's 1 in the bottom right corner has to go, so that w becomes exactly -z, the
    // distance in front of the eye.
    r.m.fill(0);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    // Maps the near plane to -1 and the far plane to 1 after the divide. With near 1 and far 3 the
    // terms are -2 and -3: z = -3 gives 3 over w = 3, which is 1.
    r.at(2, 2) = (zFar + zNear) / (zNear - zFar);
    r.at(2, 3) = 2 * zFar * zNear / (zNear - zFar);
    r.at(3, 2) = -1;
    return r;
}

Matrix4 Matrix4::Orthographic(float halfHeight, float aspect, float zNear, float zFar) {
    Matrix4 r;
    float halfWidth = halfHeight * aspect;
    r.at(0, 0) = 1.f / halfWidth;
    r.at(1, 1) = 1.f / halfHeight;
    // Depth is linear here and w stays 1: with near 1 and far 3, z = -1 gives -1 and z = -3 gives
    // 1.
    r.at(2, 2) = -2.f / (zFar - zNear);
    r.at(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, c);
            r.at(row, c) = sum;
        }
    }
    return r;
}

Vec3 Matrix4::TransformPoint(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

Vec3 Matrix4::TransformDirection(Vec3 d) const {
    return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z,
            at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
            at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

Vec3 Matrix4::Project(Vec3 p, float* wOut) const {
    Vec3 v = TransformPoint(p);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    if (wOut) *wOut = w;
    // A point in the eye's plane has no projection, so it comes back undivided; callers can tell
    // from w.
    if (std::fabs(w) < 1e-12f) return v;
    return v / w;
}

Matrix4 Matrix4::Transposed() const {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r.at(row, c) = at(c, row);
    return r;
}

Matrix4 Matrix4::Inverse(bool* ok) const {
    // Gauss-Jordan elimination with partial pivoting on [A | I].
    double a[4][8];
    for (int row = 0; row < 4; ++row) {
        for (int c = 0; c < 4; ++c) {
            a[row][c] = at(row, c);
            a[row][c + 4] = row == c ? 1.0 : 0.0;
        }
    }
    for (int col = 0; col < 4; ++col) {
        // Taking the largest entry left in the column avoids dividing by a tiny or zero pivot, as
        // when a diagonal cell is 0 in an invertible matrix.
        int pivot = col;
        for (int row = col + 1; row < 4; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        if (std::fabs(a[pivot][col]) < 1e-12) {
            if (ok) *ok = false;
            return Identity();
        }
        if (pivot != col)
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
        double inv = 1.0 / a[col][col];
        for (int c = 0; c < 8; ++c) a[col][c] *= inv;
        // Clearing the column above the pivot as well as below leaves the identity on the left, so
        // the right half ends up as the inverse with no back substitution.
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            double f = a[row][col];
            if (f == 0) continue;
            for (int c = 0; c < 8; ++c) a[row][c] -= f * a[col][c];
        }
    }
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) r.at(row, c) = static_cast<float>(a[row][c + 4]);
    if (ok) *ok = true;
    return r;
}

}  // namespace engine::graph
