#pragma once
// The bodies of the fuzz targets, shared by the libFuzzer programs and the
// corpus replay test. Each decodes outside input the way the game or the server
// does and checks what must always hold; it returns false when something that
// must hold does not (the fuzz programs then abort), and it must never crash.

#include <cstddef>
#include <cstdint>

namespace fuzzing {

struct Outcome {
    bool held = true;       // every invariant held
    bool accepted = false;  // the input was decoded as valid
};

// A "req"/"res" argument's Base64 text through Base64, AES and JSON.
Outcome FuzzEnvelope(const std::uint8_t* data, size_t size);
// One WebSocket text frame through the frame decoder and both protocol sides.
Outcome FuzzFrame(const std::uint8_t* data, size_t size);
// An HTTP request target through the server's web routes.
Outcome FuzzWebTarget(const std::uint8_t* data, size_t size);

}  // namespace fuzzing
