/*
 * Holds two pairs of GLSL programs as raw strings: one lights geometry in world space, the other
 * puts flat pictures on a canvas. In each pair the vertex stage's outputs match the fragment
 * stage's inputs by name and type, so they have to change together. The attribute locations 0 to 2
 * are fixed in the source, and vertex buffers have to feed them in that order.
 */
#include "render/Shaders.h"

namespace render::shaders {

// Normals go through their own matrix because uModel would tilt them under uneven scaling.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec2 uUvScale;
out vec3 vNormal;
out vec2 vUv;
out vec3 vWorld;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uUvScale;
    gl_Position = uViewProjection * world;
}
)";

// uLightDirection points from the light towards the scene, hence the negation. The highlight is
// multiplied by the diffuse term, so a face turned away from the light gets none.
const char* const kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vWorld;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uUnlit;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor;
    if (base.a < 0.004) discard;
    if (uUnlit != 0) {
        fragColor = base;
        return;
    }
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPosition - vWorld);
    // Faces seen from behind (the net, planes) light as their visible side.
    if (dot(n, toEye) < 0.0) n = -n;
    vec3 toLight = normalize(-uLightDirection);
    float diffuse = max(dot(n, toLight), 0.0);
    float highlight = pow(max(dot(n, normalize(toLight + toEye)), 0.0), 40.0) * 0.25;
    vec3 lit = base.rgb * (uAmbient + uLightColor * diffuse) + uLightColor * highlight * diffuse;
    fragColor = vec4(lit, base.a);
}
)";

// Maps 0..uCanvasSize to clip space -1..1: x = 640 on a canvas 1280 wide lands at 0, the middle.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;  // canvas units (x, y)
layout(location = 1) in vec3 aLocal;     // position inside the image, 0..1
layout(location = 2) in vec2 aUv;
uniform vec2 uCanvasSize;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vLocal = aLocal.xy;
    gl_Position = vec4(aPosition.xy / uCanvasSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// With a start of pi/2 and direction -1, a point straight right of the centre has swept a quarter
// turn, so it shows once uFillAmount reaches 0.25.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec2 vLocal;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform int uRadial;        // 1: radial fill
uniform float uFillAmount;  // 0..1 of a full turn
uniform float uFillStart;   // angle where the fill starts, radians, counter-clockwise from +x
uniform float uFillDirection;  // -1 clockwise, +1 counter-clockwise
out vec4 fragColor;
const float kTwoPi = 6.28318530718;
void main() {
    if (uRadial == 1) {
        vec2 d = vLocal - vec2(0.5);
        float a = atan(d.y, d.x);
        float swept = mod((a - uFillStart) * uFillDirection, kTwoPi);
        if (swept > uFillAmount * kTwoPi) discard;
    }
    fragColor = texture(uTexture, vUv) * uColor;
    if (fragColor.a < 0.002) discard;
}
)";

}  // namespace render::shaders
