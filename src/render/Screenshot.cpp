/*
 * Copies the framebuffer into an image, and turns an image upright on its way through an SDL
 * surface into a PNG file. ReadPixels delivers rows in the order SavePng expects.
 */
#include "render/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstring>
#include <filesystem>

#include "engine/Log.h"

namespace render {

Image ReadPixels(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    Image img(width, height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    return img;
}

bool SavePng(const Image& image, const std::string& path) {
    if (image.empty()) {
        engine::log::Error("screenshot: nothing to save to " + path);
        return false;
    }
    // A folder that cannot be made is not reported here; writing the file then fails and logs the
    // reason.
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        engine::log::Error(std::string("screenshot: ") + SDL_GetError());
        return false;
    }
    SDL_LockSurface(s);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // The image's last row is the picture's top: with height 3, y = 0 copies row 2. Rows are
    // placed by pitch, which may be larger than the row itself.
    for (int y = 0; y < image.height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(s->pixels) +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(s->pitch),
                    &image.rgba[static_cast<std::size_t>(image.height - 1 - y) * row], row);
    SDL_UnlockSurface(s);
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) engine::log::Error("screenshot: cannot write " + path + ": " + IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace render
