#pragma once
// Names of the serve hint's pictures, which the front end paints
// (render/ServeHintPicture.cpp) and the match's hint overlay shows.

namespace engine::graph::textures {

inline constexpr const char* kHintHand = "hint/hand";    // a hand holding a racket
inline constexpr const char* kHintArrow = "hint/arrow";  // points up
inline constexpr const char* kHintBall = "hint/ball";    // the orange ball

}  // namespace engine::graph::textures
