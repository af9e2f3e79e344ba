/*
 * Answers a texture name with a GL texture, making it on first use. Get tries what is held, then
 * the two generators, then picture files, and falls back to white; each new result goes through
 * Put, which uploads it and counts its bytes. Drop is the shared way out for replaced, removed and
 * evicted entries, keeping the byte count and the file records in step with the map. EndFrame
 * advances the frame number that both eviction and file rechecks are measured by. Uploading and
 * deleting need the GL context to be current, in the destructor too.
 */
#include "render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/Log.h"
#include "render/FreedMemory.h"
#include "render/ServeHintPicture.h"

namespace render {

TextureCache::~TextureCache() {
    for (auto& [name, held] : textures_) glDeleteTextures(1, &held.texture.id);
}

// Rows are copied one at a time because SDL's pitch may be larger than width * 4.
Image TextureCache::FromSurface(SDL_Surface* surface) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) return {};
    Image img(rgba->w, rgba->h);
    SDL_LockSurface(rgba);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y)  // SDL rows run top-down, ours bottom-up
        std::memcpy(&img.rgba[static_cast<std::size_t>(rgba->h - 1 - y) * row],
                    src + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return img;
}

std::optional<Image> TextureCache::LoadPicture(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return std::nullopt;
    Image img = FromSurface(s);
    SDL_FreeSurface(s);
    if (img.empty()) return std::nullopt;
    return img;
}

// Leaves the new texture bound on the active unit, so a caller in the middle of drawing has to
// bind its own again.
GpuTexture TextureCache::Upload(const Image& image, bool repeat) const {
    GpuTexture t;
    t.width = image.width;
    t.height = image.height;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

// Replacing a key deletes its old GL texture and ends references to it; entries under other keys
// stay where they are. A 256x256 image counts as 262144 * 4 / 3 = 349525 bytes.
const GpuTexture& TextureCache::Put(const std::string& key, const Image& image, bool repeat) {
    Remove(key);
    Held& held = textures_[key];
    held.texture = Upload(image, repeat);
    // The mipmap chain adds a third.
    held.bytes =
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4 * 4 / 3;
    held.lastUsed = frame_;
    held.made = made_++;
    bytes_ += held.bytes;
    return held.texture;
}

void TextureCache::Drop(std::map<std::string, Held, std::less<>>::iterator it) {
    glDeleteTextures(1, &it->second.texture.id);
    bytes_ -= it->second.bytes;
    NoteFreed(it->second.bytes);
    // Has to come before the erase below, which destroys the key used here.
    files_.erase(it->first);
    textures_.erase(it);
}

void TextureCache::EndFrame() {
    const std::uint64_t ending = frame_++;
    if (bytes_ <= maxBytes_) return;
    std::vector<std::map<std::string, Held, std::less<>>::iterator> unused;
    // Textures drawn in the ending frame are not collected, so the total may stay above the bound.
    // Erasing one map entry leaves the other collected iterators valid.
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.lastUsed < ending) unused.push_back(it);
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) {
        if (a->second.lastUsed != b->second.lastUsed)
            return a->second.lastUsed < b->second.lastUsed;
        return a->second.made < b->second.made;
    });
    for (auto it : unused) {
        if (bytes_ <= maxBytes_) break;
        Drop(it);
    }
}

// A file checked in frame 60 is looked at again from frame 90 on. Names without a file record are
// not stale, and a file whose time can't be read keeps its present texture. On a change the record
// is dropped and Get loads the picture anew.
bool TextureCache::Stale(const std::string& key) {
    auto f = files_.find(key);
    if (f == files_.end() ||
        frame_ - f->second.checkedAt < static_cast<std::uint64_t>(kRecheckFrames))
        return false;
    f->second.checkedAt = frame_;
    std::error_code ec;
    auto written = std::filesystem::last_write_time(f->second.path, ec);
    if (ec || written == f->second.written) return false;
    files_.erase(f);
    return true;
}

void TextureCache::Remove(const std::string& key) {
    auto it = textures_.find(key);
    if (it != textures_.end()) Drop(it);
}

const GpuTexture& TextureCache::White() {
    return Get("white");
}

const GpuTexture& TextureCache::Get(std::string_view name) {
    if (name.empty()) name = "white";
    auto it = textures_.find(name);
    if (it != textures_.end() && !Stale(it->first)) {
        it->second.lastUsed = frame_;
        return it->second.texture;
    }
    std::string key(name);
    if (auto img = GenerateTexture(name)) return Put(key, *img, true);
    if (auto img = GenerateServeHintPicture(name)) return Put(key, *img, true);
    // For the name "ball" and a folder "art" the order is "ball", "art/ball", "art/ball.png".
    std::vector<std::string> tries{key};
    for (const std::string& folder : folders_) {
        tries.push_back(folder + "/" + key);
        tries.push_back(folder + "/" + key + ".png");
    }
    for (const std::string& path : tries) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        if (auto img = LoadPicture(path)) {
            const GpuTexture& t = Put(key, *img, true);
            // Recorded after Put, because replacing an entry there erases the file record of the
            // same key.
            files_[key] = {path, std::filesystem::last_write_time(path, ec), frame_};
            return t;
        }
        engine::log::Warning("texture: \"" + path + "\" is not a picture: " + IMG_GetError());
        // The first file that exists decides; one that does not load ends the search instead of
        // passing on to later folders.
        break;
    }
    if (reported_.insert(key).second)
        engine::log::Warning("texture: no recipe or picture for \"" + key + "\", drawn white");
    // Remember the answer so the search is not repeated every frame.
    Image white(4, 4);
    white.Fill(engine::Color::White());
    return Put(key, white, true);
}

}  // namespace render
