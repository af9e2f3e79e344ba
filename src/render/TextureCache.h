#pragma once
// Textures on the graphics card by name. A name is a recipe of our own
// (TexturePixels) or a picture file (PNG, JPEG) found as given or under one
// of the search folders. A name that is neither is reported once and drawn
// plain white; drawing never fails for want of a texture. A picture file
// that changes on disk (a new avatar photo under the same name) is loaded
// again: files are looked at once every kRecheckFrames frames.
//
// The textures' sizes are bounded: once they add up to more than the bound
// (kMaxBytes, mipmaps counted), EndFrame drops the textures the frame that
// ends did not draw, the longest unused first, until they fit. A dropped
// name is made or loaded again when next drawn. What the frame drew is kept
// whatever its size. A texture handed out stays good until the next EndFrame.

#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "render/TexturePixels.h"

struct SDL_Surface;

namespace render {

struct GpuTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
};

class TextureCache {
  public:
    static constexpr int kRecheckFrames = 30;
    // Half as much again as what a lobby and a match draw together, so that
    // going from one to the other drops nothing, while the pictures met on
    // the way (other players' avatars) do not pile up.
    static constexpr std::size_t kMaxBytes = std::size_t{6} << 20;

    explicit TextureCache(std::size_t maxBytes = kMaxBytes) : maxBytes_(maxBytes) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    const GpuTexture& Get(std::string_view name);
    // Counts frames for the file rechecks and keeps the bound; the UI
    // renderer calls it once a frame, after drawing.
    void EndFrame();
    const GpuTexture& White();
    // Stores pixels under a key of the caller's (replacing what it held).
    const GpuTexture& Put(const std::string& key, const Image& image, bool repeat = true);
    void Remove(const std::string& key);
    bool Has(std::string_view key) const { return textures_.find(key) != textures_.end(); }

    void AddSearchFolder(std::string folder) { folders_.push_back(std::move(folder)); }
    std::size_t size() const { return textures_.size(); }
    // Bytes on the card, mipmaps counted.
    std::size_t bytes() const { return bytes_; }

    // A picture file as an image with rows bottom-up; nullopt if it does not load.
    static std::optional<Image> LoadPicture(const std::string& path);
    static Image FromSurface(SDL_Surface* surface);

  private:
    GpuTexture Upload(const Image& image, bool repeat) const;

    struct FileSource {
        std::string path;
        std::filesystem::file_time_type written;
        std::uint64_t checkedAt = 0;
    };
    bool Stale(const std::string& key);

    struct Held {
        GpuTexture texture;
        std::size_t bytes = 0;
        std::uint64_t lastUsed = 0;  // frame
        std::uint64_t made = 0;      // order of making, for equal last uses
    };
    void Drop(std::map<std::string, Held, std::less<>>::iterator it);

    std::size_t maxBytes_;
    std::size_t bytes_ = 0;
    std::uint64_t made_ = 0;
    std::map<std::string, Held, std::less<>> textures_;
    std::map<std::string, FileSource, std::less<>> files_;
    std::uint64_t frame_ = 0;
    std::set<std::string, std::less<>> reported_;
    std::vector<std::string> folders_;
};

}  // namespace render
