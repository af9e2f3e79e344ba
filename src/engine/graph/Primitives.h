#pragma once
// Generated meshes of the simple shapes. All are centred on the origin; sizes
// are in world units. Faces carry outward normals and texture coordinates from
// 0 to 1 unless a repeat is given (textures wrap).

#include "engine/graph/MeshData.h"

namespace engine::graph {

// A box of the given full size.
MeshPtr MakeBox(Vec3 size = {1, 1, 1});
// A sphere of the given radius; `slices` around y, `stacks` from pole to pole.
MeshPtr MakeSphere(float radius = 0.5f, int slices = 24, int stacks = 16);
// A cylinder along y of the given full height, with caps.
MeshPtr MakeCylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
// A flat rectangle in the x-z plane facing +y; uv repeats `uvRepeat` times.
MeshPtr MakePlane(float width = 10.f, float depth = 10.f, Vec2 uvRepeat = {1, 1});
// A rectangle in the x-y plane, facing -z (towards a camera that looks along +z).
MeshPtr MakeQuad(float width = 1.f, float height = 1.f);
// A flat disc in the x-z plane facing +y; uv (0.5, 0.5) at the centre.
MeshPtr MakeDisc(float radius = 0.5f, int segments = 32);

}  // namespace engine::graph
