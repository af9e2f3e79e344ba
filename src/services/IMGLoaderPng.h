#pragma once
// PNG pictures for the picture loader, in our own code: a decoder that checks
// a downloaded picture completely (chunk checksums, the compressed stream and
// its checksum, sizes) before it may replace a cached file, and an encoder for
// pictures the game writes itself. The decoder reads every standard PNG:
// grey, grey with alpha, RGB, RGBA and palette pictures of every bit depth,
// interlaced or not. Other formats are refused.
//
// Decoding outside input is bounded: a picture larger than the limits is
// refused before its pixels are allocated, and a stream that would inflate
// past the size its header promises is refused as it goes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pictures {

// 8-bit RGBA pixels, rows from the top down.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
};

struct DecodeLimits {
    int maxSide = 4096;                    // pixels along either side
    std::size_t maxPixels = 4096u * 2048;  // width x height
};

// True when the bytes start with the PNG signature.
bool LooksLikePng(std::string_view bytes);

// The picture, or nullopt with `error` (when given) saying why not.
std::optional<Pixels> DecodePng(std::string_view bytes, std::string* error = nullptr,
                                DecodeLimits limits = {});

// A PNG file of the pixels (RGBA, 8 bits, stored without compression).
// Empty pixels, or a buffer that does not match the size, give "".
std::string EncodePng(const Pixels& pixels);

}  // namespace pictures
