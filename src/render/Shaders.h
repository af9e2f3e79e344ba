#pragma once
// GLSL sources of the front end (OpenGL 3.3 core).

namespace render::shaders {

// Meshes, lines, shadows and 3D texts: one directional light plus ambient,
// a small highlight, texture times colour; `uUnlit` skips the shading.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;

// The UI: positions in canvas units, texture times colour; a radial fill
// cuts away the part of the image past `uFillAmount` of a turn.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

}  // namespace render::shaders
