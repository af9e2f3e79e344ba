#pragma once
// Rendered texts kept between frames: a text is laid out and painted once
// for each look it is shown with (text, size, colour, alignment, wrap
// width), and reused while it is on screen.
//   - The pixels go to their owner (onPaint, the renderer that uploads them)
//     as soon as they are painted, and the cache keeps none: the GPU copy is
//     all that is drawn. Without an owner the entry keeps its image.
//   - Entries unused for kKeepFrames frames are dropped at the end of a frame.
//   - The painted sizes are bounded: once they add up to more than
//     kMaxPixelBytes, entries not used in the frame that ends are dropped
//     too, the longest unused first. What the frame drew is kept whatever
//     its size, so a screen full of text is never painted twice a frame.
//   - The owner is told of every entry dropped (onEvict).

#include <cstddef>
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
        Image image;  // empty once handed to onPaint
        std::uint64_t lastUsed = 0;
        std::size_t bytes() const {
            return static_cast<std::size_t>(layout.width) *
                   static_cast<std::size_t>(layout.height) * 4;
        }
    };

    static constexpr std::uint64_t kKeepFrames = 120;
    // About a full 1280x720 screen of RGBA text.
    static constexpr std::size_t kMaxPixelBytes = std::size_t{4} << 20;

    explicit TextCache(FontLibrary& fonts, std::size_t maxPixelBytes = kMaxPixelBytes)
        : fonts_(fonts), maxPixelBytes_(maxPixelBytes) {}

    const Entry& Get(const TextRequest& request);
    // Advances the frame count and drops what is stale or over the bound;
    // the fonts' own bound is kept here too.
    void EndFrame();

    std::function<void(std::uint64_t id, const Image& image)> onPaint;
    std::function<void(std::uint64_t id)> onEvict;
    int paints() const { return paints_; }
    std::size_t size() const { return entries_.size(); }
    // Width x height x 4 of every entry, whether its pixels are here or with the owner.
    std::size_t pixelBytes() const { return pixelBytes_; }
    bool Has(const TextRequest& request) const { return entries_.count(KeyOf(request)) != 0; }
    FontLibrary& fonts() { return fonts_; }

  private:
    static std::string KeyOf(const TextRequest& r);
    void Drop(std::unordered_map<std::string, Entry>::iterator it);

    FontLibrary& fonts_;
    std::size_t maxPixelBytes_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t pixelBytes_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t nextId_ = 1;
    int paints_ = 0;
};

}  // namespace render
