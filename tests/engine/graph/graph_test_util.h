/*
 * Checks two vectors per component within an absolute tolerance, so failures name the axis.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/Math.h"

inline void ExpectNear(engine::Vec3 a, engine::Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
