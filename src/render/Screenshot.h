#pragma once
// Reading back what was drawn and writing it as a PNG picture.

#include <string>

#include "render/TexturePixels.h"

namespace render {

// The current framebuffer's pixels (rows bottom-up, alpha forced opaque).
Image ReadPixels(int width, int height);
// Writes the image as PNG (top row first, as pictures are stored); creates
// missing folders. False and a log line when it cannot.
bool SavePng(const Image& image, const std::string& path);

}  // namespace render
