#pragma once
// Rendered texts kept between frames: a text is laid out and painted once
// for each look it is shown with (text, size, colour, alignment, wrap
// width), and reused while it is on screen. Entries unused for a while are
// dropped at the end of a frame; the owner of their uploaded textures is told.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "render/TextLayout.h"

namespace render {

class TextCache {
  public:
    struct Entry {
        std::uint64_t id = 0;  // unique per painted image
        TextLayoutResult layout;
        Image image;
        std::uint64_t lastUsed = 0;
    };

    static constexpr std::uint64_t kKeepFrames = 120;

    explicit TextCache(FontLibrary& fonts) : fonts_(fonts) {}

    const Entry& Get(const TextRequest& request);
    // Advances the frame count and drops entries not used for kKeepFrames frames.
    void EndFrame();

    std::function<void(std::uint64_t id)> onEvict;
    int paints() const { return paints_; }
    std::size_t size() const { return entries_.size(); }
    FontLibrary& fonts() { return fonts_; }

  private:
    static std::string KeyOf(const TextRequest& r);

    FontLibrary& fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t nextId_ = 1;
    int paints_ = 0;
};

}  // namespace render
