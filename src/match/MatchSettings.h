#pragma once
// The physical set-up of the match scene: court sizes, the ball, gravity,
// drag and the materials of every surface, in one record.
//
// The game's frame fixes only a few numbers: the net at x = 0 with the local
// half at x > 0, rackets starting at x = +-7.5 and y = 2.1, strokes aimed at
// height 1.4, serves aimed at (2.5, 1.4, 0) on the server's own half and rally
// strokes at (-4, 1.4, 0) on the far half, the robot's on-target aim at x = 4
// and its off-target aims at x = 1 or 5, and a reach window of 1.4 < y < 3.
// Everything below was chosen so that these numbers play well, and is checked
// by the calibration test over many seeded rallies:
//
//  * Gravity is 9.81 units/s^2. The court is about 3.4 times the size of a real
//    one (a unit is ~0.3 m), so the ball flies slower than in real play, which
//    a finger can follow; the per-shot time scale (1.1 to 1.8) brings it back
//    towards real speed.
//  * The table top is at 1.3, so the centre of a ball of radius 0.065 lands at
//    1.365: just below the aim height, and a stroke lands a hair beyond its
//    aim point.
//  * The half-length of 4.6 keeps the aims at x = 4 (rally strokes, robot
//    returns) on the table, and the deep second bounce of a straight serve
//    (about x = -4 from the middle, -4.5 from a unit to the side, after the
//    serve's speed-up), while the robot's off-target aim at x = 5 goes long.
//    The half-width of 2.5 keeps every on-target aim (|z| <= 1.7) in and sends
//    the off-target aims with |z| > 2.5 wide. In the calibration every
//    on-target return landed and about 60 % of the off-target ones missed.
//    (A straight serve from more than a unit to the side goes long: its aim
//    distance grows towards its 3.5 limit and the speed-up carries it beyond
//    the far end; no table length keeps those in and the aim at x = 5 out.)
//  * The net stands 0.5 above the table (the real ratio to the table's length);
//    every stroke the launch formula produces from the reach window clears it
//    by far, so only short, flat balls touch it.
//  * Drag is small (0.02 per second): the launch formula ignores drag, and a
//    larger drag would pull aimed balls short of the aim point.
//  * The ball and the table bounce with 0.88 (a real ball's restitution), the
//    floor with 0.6, the net hardly at all (0.1) so that a net ball drops.
//
// Rackets have no colliders: a stroke is decided by the reach tests and sets
// the ball's velocity; the ball never bounces off a racket.

#include "engine/Math.h"
#include "engine/physics/PhysicsTypes.h"

struct MatchSettings {
    // ---- world ------------------------------------------------------------
    engine::Vec3 gravity{0, -9.81f, 0};

    // ---- table ("Plane"), centred under the net ----------------------------
    float tableHalfLength = 4.6f;  // along x
    float tableHalfWidth = 2.5f;   // along z
    float tableTop = 1.3f;         // height of the playing surface
    float tableThickness = 0.1f;
    engine::physics::Material tableMaterial{0.88f, 0.1f};

    // ---- net ("net") at x = 0 ----------------------------------------------
    float netHeight = 0.5f;  // above the table top
    float netHalfThickness = 0.02f;
    float netHalfSpan = 2.8f;  // along z: the posts stand 0.3 outside the side lines
    engine::physics::Material netMaterial{0.1f, 0.6f};

    // ---- floor ("TennisCourt") ---------------------------------------------
    float floorHeight = 0;
    engine::physics::Material floorMaterial{0.6f, 0.4f};

    // ---- ball ----------------------------------------------------------------
    float ballRadius = 0.065f;
    float ballMass = 0.0027f;
    float ballDrag = 0.02f;  // per second: v *= 1 - drag * dt each step
    engine::physics::Material ballMaterial{0.88f, 0.1f};

    // ---- the touch surface over the player's side (tag "RayCourt") ------------
    // Horizontal at racket height, so a touch point is a racket position and a
    // swipe has no vertical part. It covers the local racket's lines (x 0.5 to
    // 9, z -3 to 3, the racket takes 1.2 x the touch's z) with a margin.
    engine::Vec3 touchCentre{5.25f, 2.1f, 0};
    engine::Vec3 touchHalfExtents{5.25f, 0.01f, 3.5f};

    // ---- match camera, behind the local player ---------------------------------
    engine::Vec3 cameraPosition{14.5f, 6.0f, 0};
    engine::Vec3 cameraLookAt{-1.5f, 1.3f, 0};
    float cameraFieldOfView = 48;

    // The half of the table a point on its top belongs to.
    bool OnTable(engine::Vec3 p) const {
        return p.x >= -tableHalfLength && p.x <= tableHalfLength && p.z >= -tableHalfWidth &&
               p.z <= tableHalfWidth;
    }
    // Height of the ball's centre when it rests on the table.
    float BallOnTableHeight() const { return tableTop + ballRadius; }

    static const MatchSettings& Default();
};
